// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"

namespace platform::tween {

// Returns `to` moved by whole turns, axis by axis, so that a rotation tween
// from `from` (Euler degrees) turns the short way: each component of the
// result minus `from` lies within [-180, 180].
platform::Vec3 ShortestAngles(platform::Vec3 from, platform::Vec3 to);

} // namespace platform::tween
