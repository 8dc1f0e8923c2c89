// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Template.h"

namespace tileback {

// Leaves a burst wherever the player touches the screen. Sits on an object of
// a scene's screen-space UI layer and watches the input every frame: each
// finger that came down this frame, in the platform's touch order, and then a
// primary mouse button pressed this frame, each get a copy of `effect` (a
// TouchEffect) under this object, centred on the touch and placed at child
// index `siblingIndex`, which decides what it is drawn over and under.
// Pointers that move, rest or lift, and buttons held down, make nothing; nor
// does anything in an engine nobody sees (Engine::unseen).
class EmitEffectInTouch : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    // Checks that `effect` can be copied: it must carry a TouchEffect whose
    // elements are its own UI images. Throws SceneDataError naming this object.
    void Awake() override;
    void Update() override;

    // Copies the effect at a screen point in pixels (y down).
    void Spawn(platform::Vec2 pixel);

    platform::Template effect;
    int siblingIndex = 0;
};

} // namespace tileback
