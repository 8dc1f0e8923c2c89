// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <vector>

namespace platform {

// A frame read back from the renderer: RGBA, 8 bits a channel, row by row
// from the top. Tests probe it; screenshots save it.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    // The pixel at (x, y) as a colour with channels 0 to 1; transparent black outside.
    Color At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return {0.0f, 0.0f, 0.0f, 0.0f};
        }
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x)) *
                              4u;
        return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
    }
};

} // namespace platform
