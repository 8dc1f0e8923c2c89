// SPDX-License-Identifier: MIT
#include "effects/EmitEffectInTouch.h"

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"
#include "effects/TouchEffect.h"

#include <memory>
#include <string>

namespace tileback {

void EmitEffectInTouch::Register(platform::ComponentRegistry& registry) {
    registry.Register<EmitEffectInTouch>("EmitEffectInTouch")
        .Field("effect", &EmitEffectInTouch::effect)
        .Field("siblingIndex", &EmitEffectInTouch::siblingIndex);
}

void EmitEffectInTouch::Awake() {
    platform::Engine& engine = GetEngine();
    const std::string where = Object().Path() + ": EmitEffectInTouch: ";
    if (!effect.IsSet()) {
        throw platform::SceneDataError(where + "needs an effect template");
    }
    // A trial copy, never woken, finds a bad template at load and not at the
    // player's first touch.
    std::unique_ptr<platform::GameObject> trial;
    try {
        trial = engine.loader.BuildTemplate(effect, engine.scenes.Current());
    } catch (const platform::SceneDataError& e) {
        throw platform::SceneDataError(where + e.what());
    }
    const TouchEffect* touchEffect = trial->GetComponent<TouchEffect>();
    if (!touchEffect) {
        throw platform::SceneDataError(where + "the effect " + effect.origin +
                                       " has no TouchEffect");
    }
    if (std::string problem = touchEffect->Problem(); !problem.empty()) {
        throw platform::SceneDataError(where + "the effect " + effect.origin + ": " + problem);
    }
}

void EmitEffectInTouch::Update() {
    // A burst is only seen: it takes no touch, draws no random number and
    // moves nothing else.
    if (GetEngine().unseen) {
        return;
    }
    const platform::Input& input = GetEngine().input;
    for (const platform::Input::Pointer& touch : input.Pointers()) {
        if (!touch.isMouse() && touch.phase == platform::Input::Phase::Began) {
            Spawn(touch.position);
        }
    }
    if (input.MouseButtonDown()) {
        Spawn(input.MousePosition());
    }
}

void EmitEffectInTouch::Spawn(platform::Vec2 pixel) {
    platform::Engine& engine = GetEngine();
    platform::GameObject& copy = engine.scenes.Instantiate(effect);
    copy.SetParent(&Object(), true);
    // This object lives on a screen-space canvas, whose world units are pixels.
    copy.transform.SetPosition({pixel.x, pixel.y, 0.0f});
    copy.SetSiblingIndex(siblingIndex);
    if (engine.trace.Enabled()) {
        engine.trace.Write("burst", {{"x", pixel.x}, {"y", pixel.y}});
    }
}

} // namespace tileback
