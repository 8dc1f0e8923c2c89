// SPDX-License-Identifier: MIT
#include "platform/core/Input.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

std::vector<std::int64_t> Ids(const Input& input) {
    std::vector<std::int64_t> ids;
    for (const Input::Pointer& p : input.Pointers()) {
        ids.push_back(p.id);
    }
    return ids;
}

// Lookups go by id, so they must stay right as fingers come and go around
// the mouse, which is always last.
TEST(Input, FingersKeepTheirOrderAndTheirPositionsAsOthersComeAndGo) {
    Input input;
    input.FingerDown(7, {1, 1});
    input.MouseMove({5, 5});
    input.FingerDown(3, {2, 2});
    input.FingerDown(9, {3, 3});
    EXPECT_EQ(Ids(input), (std::vector<std::int64_t>{7, 3, 9, Input::kMouse}));
    input.FingerMove(3, {20, 20});
    input.FingerUp(7, {10, 10});
    input.BeginFrame();
    EXPECT_EQ(Ids(input), (std::vector<std::int64_t>{3, 9, Input::kMouse}));
    input.FingerMove(9, {30, 30});
    input.FingerDown(7, {4, 4});
    input.MouseDown({6, 6});
    EXPECT_EQ(Ids(input), (std::vector<std::int64_t>{3, 9, 7, Input::kMouse}));
    const auto& p = input.Pointers();
    EXPECT_EQ(p[0].position, (Vec2{20, 20}));
    EXPECT_EQ(p[1].position, (Vec2{30, 30}));
    EXPECT_EQ(p[2].position, (Vec2{4, 4}));
    EXPECT_EQ(p[3].position, (Vec2{6, 6}));
    EXPECT_EQ(p[2].phase, Input::Phase::Began);
    EXPECT_EQ(p[1].phase, Input::Phase::Moved);
    // A move or lift of a finger that is not down changes nothing.
    input.FingerMove(42, {0, 0});
    input.FingerUp(42, {0, 0});
    EXPECT_EQ(Ids(input), (std::vector<std::int64_t>{3, 9, 7, Input::kMouse}));
}

} // namespace
} // namespace platform
