#pragma once

#include "platform/ui/Shape.h"

#include <cstdint>
#include <vector>

namespace platform {

// White pictures of the built-in shapes with smooth (anti-aliased) edges,
// made by code so the game ships no art it cannot remake. Pixels are RGBA,
// 8 bits a channel, row by row from the top. The rounded square's corners
// span a quarter of its side, which the nine-slice drawing relies on.
struct ShapePicture {
    int size = 0;
    std::vector<std::uint8_t> rgba;
};

ShapePicture MakeShapePicture(Shape shape, int size);

// The share of a rounded square's side its corner radius takes.
inline constexpr float kRoundedCorner = 0.25f;

} // namespace platform
