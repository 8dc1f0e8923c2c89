/*
 * Checks that Range draws from a half-open interval, here -2 to 2, and that equal seeds give equal
 * sequences.
 */
#include "platform/core/Random.h"

#include <gtest/gtest.h>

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

#ifndef NDEBUG
// Equal bounds leave no value to draw.
TEST(RandomDeathTest, RangeNeedsHiAboveLo) {
    Random random;
    EXPECT_DEATH(random.Range(3, 3), "needs hi greater than lo");
}
#endif

} // namespace
} // namespace platform
