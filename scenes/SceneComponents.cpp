#include "scenes/SceneComponents.h"

#include "scenes/EmitEffectInTouch.h"
#include "scenes/MainSceneUI.h"
#include "scenes/RankRecord.h"
#include "scenes/RankingGUI.h"
#include "scenes/ResultSceneUI.h"
#include "scenes/SceneLink.h"
#include "scenes/TitleSceneUI.h"
#include "scenes/TouchEffect.h"

namespace tileback {

void RegisterSceneComponents(platform::ComponentRegistry& registry) {
    MainSceneUI::Register(registry);
    TitleSceneUI::Register(registry);
    ResultSceneUI::Register(registry);
    SceneLink::Register(registry);
    EmitEffectInTouch::Register(registry);
    TouchEffect::Register(registry);
    RankingGUI::Register(registry);
    RankRecord::Register(registry);
}

} // namespace tileback
