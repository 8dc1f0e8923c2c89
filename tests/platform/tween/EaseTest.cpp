// SPDX-License-Identifier: MIT
#include "platform/tween/Ease.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace platform::tween {
namespace {

// Checks the easing curves against values worked out from their equations, first at the start,
// middle and end, then at points where the pieces of a curve differ. Further tests cover exact end
// values, progress outside 0 to 1, and the conversion between a curve and its name in both
// directions.
struct Point {
    Ease ease;
    float t;
    float expected;
};

// Every curve starts at 0 and ends at 1; the midpoints are worked out by hand
// from the equations (Back: s = 1.70158; Bounce: 7.5625 and 2.75).
TEST(Ease, EveryCurveAtStartMiddleAndEnd) {
    const Point midpoints[] = {
        {Ease::Linear, 0.5f, 0.5f},         {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},       {Ease::InOutQuad, 0.5f, 0.5f},
        {Ease::InCubic, 0.5f, 0.125f},      {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.5f, 0.5f},     {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},    {Ease::InOutQuart, 0.5f, 0.5f},
        {Ease::InQuint, 0.5f, 0.03125f},    {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InOutQuint, 0.5f, 0.5f},     {Ease::InSine, 0.5f, 0.29289322f},
        {Ease::OutSine, 0.5f, 0.70710678f}, {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InExpo, 0.5f, 0.03125f},     {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.5f, 0.5f},      {Ease::InCirc, 0.5f, 0.13397460f},
        {Ease::OutCirc, 0.5f, 0.86602540f}, {Ease::InOutCirc, 0.5f, 0.5f},
        {Ease::InBack, 0.5f, -0.0876975f},  {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.5f, 0.5f},      {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InOutBounce, 0.5f, 0.5f},
    };
    // A curve added to the enum stops the build until it has a row here; the check counts rows and
    // does not notice one listed twice.
    static_assert(std::size(midpoints) == EaseCount);
    for (const Point& p : midpoints) {
        SCOPED_TRACE(std::string(EaseName(p.ease)));
        EXPECT_NEAR(Evaluate(p.ease, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(Evaluate(p.ease, p.t), p.expected, 1e-6f);
        EXPECT_NEAR(Evaluate(p.ease, 1.0f), 1.0f, 1e-6f);
    }
}

// Points off the midpoint, where a wrong constant, exponent or segment of a
// curve shows (the InOut midpoints are 0.5 whatever the constants).
TEST(Ease, InnerPointsFollowTheEquations) {
    // The four OutBounce points fall one in each segment of the curve, whose borders are at
    // 1/2.75, 2/2.75 and 2.5/2.75. At 0.2 the first segment gives 7.5625 * 0.04 = 0.3025.
    const Point points[] = {
        {Ease::InOutQuad, 0.25f, 0.125f},      {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InOutQuart, 0.75f, 0.96875f},   {Ease::InOutQuint, 0.75f, 0.984375f},
        {Ease::InOutSine, 0.25f, 0.14644661f}, {Ease::InOutExpo, 0.25f, 0.015625f},
        {Ease::InOutExpo, 0.75f, 0.984375f},   {Ease::InOutCirc, 0.25f, 0.06698730f},
        {Ease::InBack, 0.25f, -0.06413656f},   {Ease::InOutBack, 0.25f, -0.09968184f},
        {Ease::InOutBack, 0.75f, 1.09968184f}, {Ease::OutBounce, 0.2f, 0.3025f},
        {Ease::OutBounce, 0.6f, 0.7725f},      {Ease::OutBounce, 0.9f, 0.988125f},
        {Ease::OutBounce, 0.95f, 0.98453125f}, {Ease::InOutBounce, 0.25f, 0.1171875f},
    };
    for (const Point& p : points) {
        EXPECT_NEAR(Evaluate(p.ease, p.t), p.expected, 1e-6f) << EaseName(p.ease) << " at " << p.t;
    }
}

// The bare power of two misses its ends: 2^-10 is about 0.00098, not 0, so the comparison here is
// exact and allows no tolerance.
TEST(Ease, ExpoCurvesHitTheirEndsExactly) {
    EXPECT_EQ(Evaluate(Ease::OutExpo, 1.0f), 1.0f);
    EXPECT_EQ(Evaluate(Ease::InExpo, 0.0f), 0.0f);
    EXPECT_EQ(Evaluate(Ease::InOutExpo, 0.0f), 0.0f);
    EXPECT_EQ(Evaluate(Ease::InOutExpo, 1.0f), 1.0f);
}

TEST(Ease, ProgressOutsideTheUnitRangeIsClamped) {
    EXPECT_EQ(Evaluate(Ease::InQuad, -0.5f), 0.0f);
    // Compared with the curve's own value at 1, so rounding in the Back equation cannot fail the
    // test.
    EXPECT_EQ(Evaluate(Ease::OutBack, 2.0f), Evaluate(Ease::OutBack, 1.0f));
}

TEST(Ease, NamesReadBackAndAreDistinct) {
    std::set<std::string> seen;
    // The cast relies on the enum running from 0 to EaseCount - 1 without gaps.
    for (int i = 0; i < EaseCount; ++i) {
        const auto ease = static_cast<Ease>(i);
        const std::string_view name = EaseName(ease);
        EXPECT_EQ(ParseEase(name), ease) << name;
        // The insert reports false for a name already in the set, which is how a duplicate shows.
        EXPECT_TRUE(seen.insert(std::string(name)).second) << name;
    }
    // The loop would also pass if two names were swapped, so two are fixed by hand.
    EXPECT_EQ(EaseName(Ease::OutQuad), "OutQuad");
    EXPECT_EQ(ParseEase("InOutBounce"), Ease::InOutBounce);
}

TEST(Ease, ParseTakesOnlyExactNames) {
    for (std::string_view name : {"", "outquad", "OutQuad ", "Quad", "EaseOutQuad", "Out Quad"}) {
        EXPECT_EQ(ParseEase(name), std::nullopt) << '"' << name << '"';
    }
}

} // namespace
} // namespace platform::tween
