// SPDX-License-Identifier: MIT
#include "records/RecordComponents.h"

#include "platform/scene/ComponentRegistry.h"
#include "records/ScoreRegistrations.h"

namespace tileback {

void RegisterRecordComponents(platform::ComponentRegistry& registry) {
    // The string is the name scene data uses, so renaming the class must leave it unchanged.
    registry.Register<ScoreRegistrations>("ScoreRegistrations");
}

} // namespace tileback
