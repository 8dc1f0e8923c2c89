// SPDX-License-Identifier: MIT
#include "platform/visual/Rgba8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace platform {
namespace {

// What a channel was before it was rounded without a library call.
std::uint8_t Reference(float v) {
    if (std::isnan(v)) {
        return 0;
    }
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

TEST(Rgba8Test, AChannelRoundsAsLroundDoesAtEveryHalfStep) {
    // Every float within 64 steps of each value that rounds to a half, where
    // a rounding that adds one half first would go one up.
    for (int k = 0; k <= 255; ++k) {
        float v = (static_cast<float>(k) + 0.5f) / 255.0f;
        for (int i = 0; i < 64; ++i) {
            v = std::nextafter(v, 0.0f);
        }
        for (int i = 0; i < 129; ++i, v = std::nextafter(v, 2.0f)) {
            ASSERT_EQ(ToRgba({v, v, v, v}).r, Reference(v)) << "value " << v;
        }
    }
    const float inf = std::numeric_limits<float>::infinity();
    for (float v : {-inf, -1.0f, -0.0f, 0.0f, 1.0f, 1.5f, inf, std::nanf("")}) {
        const Rgba8 c = ToRgba({v, v, v, v});
        EXPECT_EQ(c.a, Reference(v)) << "value " << v;
    }
}

} // namespace
} // namespace platform
