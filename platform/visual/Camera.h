// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {

class Engine;

// The orthographic camera the world is seen through: centred on its object's
// position, `size` scene units from the centre to the top of the screen, y up,
// looking towards +z (larger z is farther). The screen is cleared to
// `background` before drawing.
//
// On a landscape screen (IsLandscape) a camera with a `landscapeSize` sees
// `landscapeSize` units from the centre to the top instead, and puts the
// scene point `landscapeCentre` halfway down, `landscapeInset` scene units
// from the screen's left edge: the game's board stands at full height on the
// left and leaves the right for its score. Its object's position counts in portrait
// only.
class Camera : public Component {
public:
    // Scene data may set 0.001 to 1000000.
    float size = 5.0f;
    Color background{0.07f, 0.08f, 0.11f, 1.0f};
    // A screen narrower than this (width ÷ height) still sees
    // 2 × size × minAspect units across, and more than 2 × size from top to
    // bottom: the game's board keeps its sides on a tall phone. 0: none.
    float minAspect = 0.0f;
    // 0: the portrait view on every screen. Scene data may set 0.001 to 1000000.
    float landscapeSize = 0.0f;
    Vec2 landscapeCentre;
    float landscapeInset = 0.0f;

    // The half-height seen, in scene units, on a screen of that size.
    float SizeFor(Vec2 screen) const;
    // The scene point at the screen's centre on a screen of that size.
    Vec3 Eye(Vec2 screen) const;

    // Screen pixels per scene unit on a screen of that size.
    float PixelsPerUnit(Vec2 screen) const;
    // A scene point to a screen pixel (y down).
    Vec2 WorldToScreen(Vec3 world, Vec2 screen) const;
    // A screen pixel to a scene point on the plane z = 0.
    Vec2 ScreenToWorld(Vec2 pixel, Vec2 screen) const;
};

// The first active camera of the loaded scenes, or null.
Camera* MainCamera(Engine& engine);

} // namespace platform
