// SPDX-License-Identifier: MIT
#include "scenes/SceneLink.h"

#include "effects/FadeManager.h"
#include "platform/scene/Engine.h"

namespace tileback {

void SceneLink::Register(platform::ComponentRegistry& registry) {
    registry.Register<SceneLink>("SceneLink")
        .Field("scene", &SceneLink::scene)
        .Field("onEscape", &SceneLink::onEscape)
        .Field("fadeManager", &SceneLink::fadeManager)
        .Method("Follow", &SceneLink::Follow);
}

void SceneLink::Update() {
    if (onEscape && GetEngine().input.KeyPressed("Escape")) {
        Follow();
    }
}

void SceneLink::Follow() {
    // Without a fade the scene is requested straight away, and followed_ is neither read nor set.
    if (!fadeManager) {
        GetEngine().scenes.LoadScene(scene);
        return;
    }
    // The fade takes 0.4 s before the load, so a second Escape or click in that time must not
    // start another.
    if (followed_) {
        return;
    }
    followed_ = true;
    fadeManager->FadeOutAndLoad(0.4f, platform::tween::Ease::OutQuart, scene);
}

} // namespace tileback
