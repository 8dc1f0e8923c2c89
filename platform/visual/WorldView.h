// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"

namespace platform {

class Camera;

// How the world is seen in the frame being drawn: the camera and the
// screen's size in pixels.
struct WorldView {
    WorldView(const Camera& camera, Vec2 screen);

    const Camera* camera = nullptr;
    Vec2 screen;

    // A scene point to a screen pixel (y down), with the camera's position
    // and scale looked up once a frame (Camera::WorldToScreen maps one
    // point through a view of its own).
    Vec2 ToScreen(Vec3 world) const {
        return {screen.x * 0.5f + (world.x - eye_.x) * ppu_,
                screen.y * 0.5f - (world.y - eye_.y) * ppu_};
    }

private:
    Vec3 eye_;
    float ppu_ = 1.0f;
};

} // namespace platform
