// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

// A colour of 8 bits a channel, alpha not premultiplied: what the raster
// draws with. Scene colours (floats, possibly above 1) become one when drawn.
struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;

    friend bool operator==(Rgba8 p, Rgba8 q) = default;
};

// A scene colour clamped to 0..1 and rounded to 8 bits a channel.
inline Rgba8 ToRgba(Color c) {
    auto channel = [](float v) {
        // Rounded half up, as lround rounds a value of 0..255: the fraction
        // of such a float is exact. A NaN counts as 0. (Every drawn colour
        // goes through here: a library call a channel showed in profiles.)
        const float x = (v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f) * 255.0f;
        const int whole = static_cast<int>(x);
        return static_cast<std::uint8_t>(whole + (x - static_cast<float>(whole) >= 0.5f ? 1 : 0));
    };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

// A colour packed as a pixel of Raster: RGBA in memory order.
inline std::uint32_t PackRgba(Rgba8 c) {
    return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
           static_cast<std::uint32_t>(c.b) << 16 | static_cast<std::uint32_t>(c.a) << 24;
}

} // namespace platform
