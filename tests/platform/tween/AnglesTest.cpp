// SPDX-License-Identifier: MIT
#include "platform/tween/Angles.h"

#include <gtest/gtest.h>

namespace platform::tween {
namespace {

// Checks that a turn's target angle is rewritten so that going there from the start takes at most
// half a turn on each axis. The result is the start plus the shortest difference, so it may lie
// outside 0 to 360.
TEST(ShortestAngles, EachAxisTurnsTheShortWay) {
    struct Case {
        float from;
        float to;
        float expected;
    };
    // From 0 to 540 drops one full turn and gives 180; from 0 to 1000 drops three and gives -80.
    // Exact half turns keep their direction, so 180 and -180 stay as they are.
    const Case cases[] = {
        {350.0f, 10.0f, 370.0f}, {10.0f, 350.0f, -10.0f},    {0.0f, 90.0f, 90.0f},
        {0.0f, 180.0f, 180.0f},  {0.0f, -180.0f, -180.0f},   {0.0f, 540.0f, 180.0f},
        {720.0f, 0.0f, 720.0f},  {-170.0f, 170.0f, -190.0f}, {45.0f, 45.0f, 45.0f},
        {0.0f, 1000.0f, -80.0f},
    };
    for (const Case& c : cases) {
        // The same case on each axis, the other two held still, so the axes are
        // shown to be independent.
        const Vec3 onX = ShortestAngles({c.from, 0.0f, 0.0f}, {c.to, 0.0f, 0.0f});
        const Vec3 onY = ShortestAngles({0.0f, c.from, 0.0f}, {0.0f, c.to, 0.0f});
        const Vec3 onZ = ShortestAngles({0.0f, 0.0f, c.from}, {0.0f, 0.0f, c.to});
        EXPECT_NEAR(onX.x, c.expected, 1e-3f) << c.from << " -> " << c.to;
        EXPECT_NEAR(onY.y, c.expected, 1e-3f) << c.from << " -> " << c.to;
        EXPECT_NEAR(onZ.z, c.expected, 1e-3f) << c.from << " -> " << c.to;
        EXPECT_EQ(onX.y, 0.0f);
        EXPECT_EQ(onY.z, 0.0f);
        EXPECT_EQ(onZ.x, 0.0f);
    }
}

TEST(ShortestAngles, MixedAxesAdjustSeparately) {
    // Here x goes back 90 instead of forward 270, y passes 360 to reach 380, and z does not move.
    const Vec3 result = ShortestAngles({0.0f, 350.0f, 90.0f}, {270.0f, 20.0f, 90.0f});
    EXPECT_NEAR(result.x, -90.0f, 1e-3f);
    EXPECT_NEAR(result.y, 380.0f, 1e-3f);
    EXPECT_NEAR(result.z, 90.0f, 1e-3f);
}

} // namespace
} // namespace platform::tween
