// SPDX-License-Identifier: MIT
#pragma once

#include "platform/visual/Shape.h"

#include <cstdint>
#include <vector>

namespace platform {

// The coverage of a built-in shape over a square of `size` pixels a side
// (0 outside, 255 inside, smooth at its edges), made by code so the game
// ships no art it cannot remake; rows from the top. The rounded square's
// corners span a quarter of its side, which the nine-slice drawing relies on.
std::vector<std::uint8_t> MakeShapeCoverage(Shape shape, int size);

// The share of a rounded square's side its corner radius takes.
inline constexpr float kRoundedCorner = 0.25f;

} // namespace platform
