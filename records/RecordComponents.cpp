/*
 * Puts the record and ranking components into one registry: two are registered here by name alone,
 * two through their own Register functions.
 */
#include "records/RecordComponents.h"

#include "platform/scene/ComponentRegistry.h"
#include "records/RankRecord.h"
#include "records/RankingGUI.h"
#include "records/ScoreRegistrations.h"
#include "records/Storage.h"

namespace tileback {

void RegisterRecordComponents(platform::ComponentRegistry& registry) {
    registry.Register<Storage>("Storage");
    registry.Register<ScoreRegistrations>("ScoreRegistrations");
    RankingGUI::Register(registry);
    RankRecord::Register(registry);
}

} // namespace tileback
