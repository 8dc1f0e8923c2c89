// SPDX-License-Identifier: MIT
#include "scenes/SceneLink.h"

#include "platform/scene/Engine.h"

namespace tileback {

void SceneLink::Register(platform::ComponentRegistry& registry) {
    registry.Register<SceneLink>("SceneLink")
        .Field("scene", &SceneLink::scene)
        .Field("onEscape", &SceneLink::onEscape)
        .Method("Follow", &SceneLink::Follow);
}

void SceneLink::Update() {
    if (onEscape && GetEngine().input.KeyPressed("Escape")) {
        Follow();
    }
}

void SceneLink::Follow() {
    GetEngine().scenes.LoadScene(scene);
}

} // namespace tileback
