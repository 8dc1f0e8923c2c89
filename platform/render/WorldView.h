#pragma once

#include "platform/core/Math.h"

namespace platform {

class Camera;

// How the world is seen in the frame being drawn: the camera and the
// screen's size in pixels.
struct WorldView {
    const Camera* camera = nullptr;
    Vec2 screen;

    // A scene point to a screen pixel (y down).
    Vec2 ToScreen(Vec3 world) const;
};

} // namespace platform
