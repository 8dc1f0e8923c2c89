// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"

namespace platform {

// How much wider than tall a screen must be for the scenes' landscape
// layouts (a camera's and a canvas's landscape values): 16:10 and wider. The
// game's board at full height takes the left half of a 16:10 screen, so a
// screen less wide keeps the portrait layout, which fits any shape.
inline constexpr float kLandscapeAspect = 1.6f;

// Whether a screen of that many pixels is laid out in landscape.
inline bool IsLandscape(Vec2 screen) { return screen.x >= screen.y * kLandscapeAspect; }

} // namespace platform
