// SPDX-License-Identifier: MIT
#include "Marbles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::rx {
namespace {

using testing::Marbles;

TEST(Zip, PairsInOrderAndEndsWhenNoPairIsPossible) {
    struct ZipCase {
        std::string left;
        std::string right;
        std::string expected;
        std::string leftSubscriptions;
        std::string rightSubscriptions;
        std::optional<std::int64_t> disposeAt = std::nullopt;
    };
    for (const ZipCase& c : std::vector<ZipCase>{
             // Both complete.
             {"ab|", "xy|", "1:(a,x) 2:(b,y) 3:|", "0-3", "0-3"},
             // Items wait for their partner, first in first out.
             {"abc--|", "---xyz|", "4:(a,x) 5:(b,y) 6:(c,z) 7:|", "0-6", "0-7"},
             // The right side is over and drained: the left side's next item cannot pair.
             {"a-b---c-d", "-x-y|", "2:(a,x) 4:(b,y) 7:|", "0-7", "0-5"},
             // An ended side with items left still pairs them.
             {"ab|", "--x--y--z", "3:(a,x) 6:(b,y) 9:|", "0-3", "0-9"},
             {"a-#", "-x-y", "2:(a,x) 3:#", "0-3", "0-3"},
             {"a-b-", "-x-y", "2:(a,x)", "0-3", "0-3", 3},
         }) {
        Marbles m;
        Observable<std::string> left = m.Hot(c.left);
        Observable<std::string> right = m.Hot(c.right);
        EXPECT_EQ(m.Run(Zip(left, right), c.disposeAt), c.expected) << c.left << " zip " << c.right;
        EXPECT_EQ(m.Subscriptions(0), c.leftSubscriptions) << c.left << " zip " << c.right;
        EXPECT_EQ(m.Subscriptions(1), c.rightSubscriptions) << c.left << " zip " << c.right;
    }
}

// Paces a list with a timer: one element a tick, and the stream ends on the
// first tick that finds the list used up.
TEST(Zip, IntervalWithThirtyElementsEndsOnTheThirtyFirstTick) {
    Marbles m;
    std::vector<int> thirty;
    for (int i = 0; i < 30; ++i) {
        thirty.push_back(i * 10);
    }
    std::vector<std::string> log;
    std::int64_t endedOnFrame = -1;
    Disposable subscription =
        Zip(Interval(m.scheduler, 1.0), FromVector(thirty))
            .Subscribe(
                [&](const std::pair<std::int64_t, int>& p) {
                    log.push_back(std::to_string(m.clock.FrameCount()) + ":" + testing::Show(p));
                },
                {}, [&] { endedOnFrame = m.clock.FrameCount(); });
    for (int frame = 0; frame < 40; ++frame) {
        m.Step();
    }
    ASSERT_EQ(log.size(), 30u);
    EXPECT_EQ(log.front(), "1:(0,0)");
    EXPECT_EQ(log.back(), "30:(29,290)");
    EXPECT_EQ(endedOnFrame, 31);
    EXPECT_EQ(m.scheduler.ActiveCount(), 0u);
}

} // namespace
} // namespace platform::rx
