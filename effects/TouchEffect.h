// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

#include <string>
#include <vector>

namespace platform {
class GameObject;
}

namespace tileback {

// The burst a touch leaves on the screen: on the object of an effect that
// EmitEffectInTouch copies for each touch. From the frame after the effect is
// made, its elements are released one every 0.1 s, in order: each is moved
// directly under the effect's object, onto the touch point, and grows from
// nothing to twice its size while its image fades from opaque white to clear
// over `animTime`. `animTime` after the last release the effect destroys its
// object with everything in it.
//
// The template decides how the elements look and how large they are; how
// they look before their release is the template's too, so a template
// usually gives them scale 0 to keep them out of sight until then.
class TouchEffect : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    // Seconds between two releases.
    static constexpr double kReleaseInterval = 0.1;

    void Awake() override;

    // What is wrong with this effect for a spawner to copy it, or "" if
    // nothing: every element must carry a UI image and lie inside the
    // effect's own object, which is all that a burst destroys.
    std::string Problem() const;

    // The parts of the burst, in release order. Elements that are not inside
    // the effect's object are skipped: their ticks pass without a release.
    std::vector<platform::GameObject*> elements;
    // How long each element grows and fades, and how long the effect stays
    // after the tick that found nothing left to release.
    float animTime = 0.4f;

private:
    // The pacing tick: releases element `n`, or ends the sequence when none is
    // left and starts the final wait. Answers whether the ticks go on.
    bool ReleaseNext(std::size_t n);
    void Release(platform::GameObject& element);
};

} // namespace tileback
