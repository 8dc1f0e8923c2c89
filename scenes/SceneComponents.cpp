/*
 * Hands one registry to each component type's own Register in turn, so the names, fields and
 * methods that a type offers to scene data stay beside its code and this list holds only calls.
 */
#include "scenes/SceneComponents.h"

#include "scenes/EmitEffectInTouch.h"
#include "scenes/FadeManager.h"
#include "scenes/MainSceneUI.h"
#include "scenes/ResultSceneUI.h"
#include "scenes/SceneLink.h"
#include "scenes/ScreenEffectManager.h"
#include "scenes/TitleSceneUI.h"
#include "scenes/TouchEffect.h"

namespace tileback {

void RegisterSceneComponents(platform::ComponentRegistry& registry) {
    FadeManager::Register(registry);
    MainSceneUI::Register(registry);
    ScreenEffectManager::Register(registry);
    TitleSceneUI::Register(registry);
    ResultSceneUI::Register(registry);
    SceneLink::Register(registry);
    EmitEffectInTouch::Register(registry);
    TouchEffect::Register(registry);
}

} // namespace tileback
