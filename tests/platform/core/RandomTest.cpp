// SPDX-License-Identifier: MIT
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace platform {
namespace {

TEST(Random, RangeStaysWithinItsBoundsAndRepeatsWithItsSeed) {
    Random a(7);
    Random b(7);
    for (int i = 0; i < 1000; ++i) {
        const int value = a.Range(-2, 3);
        EXPECT_GE(value, -2);
        EXPECT_LT(value, 3);
        EXPECT_EQ(value, b.Range(-2, 3));
    }
}

// The numbers below were worked out apart from this code, from the
// engine's definition and the range algorithms the header describes. Every
// build, whichever standard library it has, must draw exactly these: a game
// is the same game on each of them only if they do.

TEST(Random, TheEngineIsTheStandardsMersenneTwister) {
    // The standard gives this as the 10000th output for the default seed.
    Random random(5489);
    for (int i = 1; i < 10000; ++i) {
        random.Bits();
    }
    EXPECT_EQ(random.Bits(), 9981545732273789042u);
}

TEST(Random, RangeDrawsTheSameSequenceOnEveryBuild) {
    struct Case {
        std::uint64_t seed;
        int lo;
        int hi;
        std::vector<int> expected;
    };
    const Case cases[] = {
        // The generator's first direction, 0..2.
        {1, 0, 3, {0, 0, 1, 0, 1, 2, 1, 0, 1, 1, 0, 1}},
        // The autoplayer's slip onto one of four neighbours.
        {1, 0, 4, {0, 0, 1, 0, 1, 3, 1, 0, 2, 2, 0, 2}},
        {7, -2, 3, {1, 2, -2, 2, -2, -2, 2, 2, -1, 1, 1, 0}},
        {5489, 0, 20, {15, 5, 14, 18, 0, 8, 5, 0, 10, 6, 5, 11}},
        // The widest range an int allows, across zero.
        {2024,
         INT_MIN,
         INT_MAX,
         {483976436, 1265795865, -1006494919, -711688189, -2120879330, -1545301177, 1874541655,
          286989069, -1144758098, 147018653, 288170386, 440924783}},
    };
    for (const Case& c : cases) {
        Random random(c.seed);
        std::vector<int> drawn;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            drawn.push_back(random.Range(c.lo, c.hi));
        }
        EXPECT_EQ(drawn, c.expected) << "seed " << c.seed << ", [" << c.lo << ", " << c.hi << ")";
    }
}

TEST(Random, BelowRejectsTheSurplusOutputsOfALargeBound) {
    // With a bound of 2^63 + 1 nearly half of all outputs are surplus, so the
    // eight draws take 21 outputs; the 22nd output of seed 9 comes next.
    Random random(9);
    std::vector<std::uint64_t> drawn;
    for (int i = 0; i < 8; ++i) {
        drawn.push_back(random.Below((std::uint64_t{1} << 63) + 1));
    }
    const std::vector<std::uint64_t> expected{
        2176164272600707116u, 1355564629687981049u, 8122470657487973395u,
        3242711442177528782u, 1976229316931744819u, 8359480463466279914u,
        4090431601378918459u, 3665254131637483029u};
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(random.Bits(), 10322316404755413596u);
}

TEST(Random, RealsAreTheTopBitsOfOneOutputEach) {
    // Seed 1's first outputs, as multiples of 2^-24 (float) and 2^-53 (double).
    const std::int64_t floatSteps[] = {2246077, 2288530, 7570129, 352728, 5887093, 15290050};
    const std::int64_t doubleSteps[] = {1205853608176909, 1228645356299039, 4064182545636552,
                                        189369414526648,  3160609228955532, 8208783529947757};
    Random floats(1);
    for (const std::int64_t steps : floatSteps) {
        EXPECT_EQ(floats.Value(), static_cast<float>(steps) / 16777216.0f);
    }
    Random doubles(1);
    for (const std::int64_t steps : doubleSteps) {
        EXPECT_EQ(doubles.DoubleValue(), static_cast<double>(steps) / 9007199254740992.0);
    }
}

#ifndef NDEBUG
TEST(RandomDeathTest, RangeNeedsHiAboveLo) {
    Random random;
    EXPECT_DEATH(random.Range(3, 3), "needs hi greater than lo");
}
#endif

} // namespace
} // namespace platform
