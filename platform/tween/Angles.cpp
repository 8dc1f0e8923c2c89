// SPDX-License-Identifier: MIT
#include "platform/tween/Angles.h"

#include <cmath>

namespace platform::tween {
namespace {

// Wraps each axis's difference by one turn when it exceeds half a turn, then adds it to the start:
// from 350 to 10, fmod gives -340, which becomes 20, so the target is 370.
float ShortestAngle(float from, float to) {
    float turn = std::fmod(to - from, 360.0f); // in (-360, 360)
    if (turn > 180.0f) {
        turn -= 360.0f;
    } else if (turn < -180.0f) {
        turn += 360.0f;
    }
    return from + turn;
}

} // namespace

platform::Vec3 ShortestAngles(platform::Vec3 from, platform::Vec3 to) {
    return {ShortestAngle(from.x, to.x), ShortestAngle(from.y, to.y), ShortestAngle(from.z, to.z)};
}

} // namespace platform::tween
