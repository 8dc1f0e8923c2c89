#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform::raster {

// A texel position in 16.16 fixed point, held to where stepping across a
// frame cannot overflow.
inline std::int32_t Fixed(float texels) {
    return static_cast<std::int32_t>(std::clamp(texels, -16384.0f, 16384.0f) * 65536.0f);
}

// The pixel index ceil(v), for coordinates that may lie far off the frame:
// held to where it stays an int (a NaN never gets here: its triangle has no area).
inline int CeilPixel(float v) {
    return static_cast<int>(std::clamp(std::ceil(v), -1073741824.0f, 1073741824.0f));
}

} // namespace platform::raster
