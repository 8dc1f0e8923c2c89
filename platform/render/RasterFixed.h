// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstdint>

namespace platform::raster {

// A texel position in 16.16 fixed point, held to where stepping across a
// frame cannot overflow.
inline std::int32_t Fixed(float texels) {
    // Written so that a NaN, which std::clamp hands back unchanged, is held too.
    texels = texels < 16384.0f ? (texels > -16384.0f ? texels : -16384.0f) : 16384.0f;
    return static_cast<std::int32_t>(texels * 65536.0f);
}

// The pixel index ceil(v), for coordinates that may lie far off the frame:
// held to where it stays an int (a NaN goes to the far right, as the vector
// form's min and max take it). Truncation and a step up give what std::ceil
// gives, without the library call it costs where the CPU has no rounding
// instruction.
inline int CeilPixel(float v) {
    constexpr float kFar = 1073741824.0f;
    v = v < kFar ? (v > -kFar ? v : -kFar) : kFar;
    const int i = static_cast<int>(v);
    return i + (v > static_cast<float>(i) ? 1 : 0);
}

} // namespace platform::raster
