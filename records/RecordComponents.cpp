#include "records/RecordComponents.h"

#include "platform/scene/ComponentRegistry.h"
#include "records/Storage.h"

namespace tileback {

void RegisterRecordComponents(platform::ComponentRegistry& registry) {
    registry.Register<Storage>("Storage");
}

} // namespace tileback
