// SPDX-License-Identifier: MIT
#include "scenes/SceneComponents.h"

#include "scenes/HowToPlayGuide.h"
#include "scenes/HowToPlayOffer.h"
#include "scenes/QuickStart.h"
#include "scenes/RankRecord.h"
#include "scenes/RankingGUI.h"
#include "scenes/ResultSceneUI.h"
#include "scenes/SceneLink.h"
#include "scenes/SettingsSceneUI.h"
#include "scenes/StatsSceneUI.h"
#include "scenes/TitleSceneUI.h"

namespace tileback {

// Each class binds its own fields and methods in its static Register; this only gathers those
// calls. A new scene component needs its header included and a line here, or the registry passed
// in does not learn of it from this function.
void RegisterSceneComponents(platform::ComponentRegistry& registry) {
    TitleSceneUI::Register(registry);
    ResultSceneUI::Register(registry);
    SceneLink::Register(registry);
    RankingGUI::Register(registry);
    RankRecord::Register(registry);
    StatsSceneUI::Register(registry);
    HowToPlayOffer::Register(registry);
    HowToPlayGuide::Register(registry);
    SettingsSceneUI::Register(registry);
    QuickStart::Register(registry);
}

} // namespace tileback
