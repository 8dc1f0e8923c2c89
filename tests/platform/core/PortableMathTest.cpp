// SPDX-License-Identifier: MIT
#include "platform/core/PortableMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

namespace platform {
namespace {

// How many floats lie between `got` and the float nearest `exact`.
std::int64_t UlpsFrom(float got, double exact) {
    const auto bits = [](float f) {
        const auto u = static_cast<std::int64_t>(std::bit_cast<std::uint32_t>(f));
        // Floats ordered as integers, negative ones mirrored below zero.
        return u & 0x80000000 ? 0x80000000 - u : u;
    };
    return std::llabs(bits(got) - bits(static_cast<float>(exact)));
}

// The reference is the double-precision function, far finer than a float:
// every float argument of [-8, 8] (the eases' arguments lie in [0, pi], the
// turns' within a few turns), one in 997 of them, is within a unit in the
// last place of it, and all but a handful are its nearest float.
TEST(PortableMath, SinAndCosAreWithinOneUlpOfTheExactValue) {
    std::int64_t worst = 0;
    int inexact = 0;
    for (std::uint32_t u = 0; u < 0x41000000u; u += 997) {
        for (const float x : {std::bit_cast<float>(u), -std::bit_cast<float>(u)}) {
            const std::int64_t s = UlpsFrom(Sin(x), std::sin(static_cast<double>(x)));
            const std::int64_t c = UlpsFrom(Cos(x), std::cos(static_cast<double>(x)));
            worst = std::max({worst, s, c});
            inexact += (s != 0) + (c != 0);
        }
    }
    EXPECT_LE(worst, 1);
    EXPECT_LT(inexact, 10);
}

TEST(PortableMath, Exp2IsWithinOneUlpOfTheExactValue) {
    std::int64_t worst = 0;
    for (float x = -40.0f; x <= 40.0f; x += 1.0f / 1024.0f) {
        worst = std::max(worst, UlpsFrom(Exp2(x), std::exp2(static_cast<double>(x))));
    }
    EXPECT_LE(worst, 1);
}

// Arguments at which the platforms' own sinf and cosf differ (glibc, the
// desktop's, is one unit off; musl, the browser build's, is not): the
// exact values' nearest floats, on every build.
TEST(PortableMath, GivesTheNearestFloatWhereTheMathLibrariesDisagree) {
    struct Case {
        float x;
        bool sine;
        float nearest;
    };
    for (const Case& c : {
             Case{0x1.925204p-3f, true, 0x1.8fbcdap-3f},  // glibc: 0x1.8fbcdcp-3
             Case{0x1.970944p-3f, true, 0x1.945c9cp-3f},  // glibc: 0x1.945c9ep-3
             Case{-0x1.537be8p+2f, false, 0x1.1dba54p-1f}, // glibc: 0x1.1dba52p-1
         }) {
        EXPECT_EQ(c.sine ? Sin(c.x) : Cos(c.x), c.nearest) << std::hexfloat << c.x;
    }
}

TEST(PortableMath, ExactWhereTheFunctionsAreExact) {
    EXPECT_EQ(Sin(0.0f), 0.0f);
    EXPECT_TRUE(std::signbit(Sin(-0.0f)));
    EXPECT_EQ(Cos(0.0f), 1.0f);
    // The float nearest pi/2 is within 2^-24 of it: its sine rounds to 1.
    EXPECT_EQ(Sin(1.57079637f), 1.0f);
    EXPECT_EQ(Cos(3.14159274f), -1.0f);
    for (int k = -149; k <= 127; ++k) {
        EXPECT_EQ(Exp2(static_cast<float>(k)), std::ldexp(1.0f, k)) << k;
    }
    EXPECT_EQ(Exp2(-200.0f), 0.0f);
    EXPECT_EQ(Exp2(200.0f), std::numeric_limits<float>::infinity());
    EXPECT_EQ(Exp2(-std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_TRUE(std::isnan(Exp2(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(Sin(std::numeric_limits<float>::infinity())));
    EXPECT_TRUE(std::isnan(Cos(std::numeric_limits<float>::quiet_NaN())));
}

} // namespace
} // namespace platform
