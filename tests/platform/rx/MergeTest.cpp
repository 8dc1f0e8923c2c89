// SPDX-License-Identifier: MIT
#include "Marbles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::rx {
namespace {

using testing::Marbles;

// The merge completes only when every source has: in the first case source 0 completes in frame 4
// and the merge in frame 6. An error ends it at once and lets go of the other source in the same
// frame, and a disposal leaves no mark in the record.
TEST(Merge, PassesAllItemsAndCompletesWithTheLastSource) {
    struct MergeCase {
        std::vector<std::string> marbles;
        std::string expected;
        std::vector<std::string> subscriptions;
        std::optional<std::int64_t> disposeAt = std::nullopt;
    };
    for (const MergeCase& c : std::vector<MergeCase>{
             {{"a-b|", "-c--d|"}, "1:a 2:c 3:b 5:d 6:|", {"0-4", "0-6"}},
             {{"a-#", "-c---d"}, "1:a 2:c 3:#", {"0-3", "0-3"}},
             {{"(ab)|", "-c|", "--|"}, "1:a 1:b 2:c 3:|", {"0-2", "0-3", "0-3"}},
             {{"a---b", "-c---d"}, "1:a 2:c", {"0-3", "0-3"}, 3},
         }) {
        Marbles m;
        std::vector<Observable<std::string>> sources;
        for (const std::string& marble : c.marbles) {
            sources.push_back(m.Hot(marble));
        }
        EXPECT_EQ(m.Run(Merge(sources), c.disposeAt), c.expected) << c.expected;
        // Hot numbers its sources in the order they are made, so subscription record i belongs to
        // marble i.
        for (std::size_t i = 0; i < c.marbles.size(); ++i) {
            EXPECT_EQ(m.Subscriptions(i), c.subscriptions[i]) << c.marbles[i];
        }
    }
}

TEST(Merge, OfNothingCompletesAtOnce) {
    Marbles m;
    EXPECT_EQ(m.Run(Merge(std::vector<Observable<int>>{}), std::nullopt, 1), "0:|");
}

TEST(Merge, ErrorDuringTheSubscriptionLeavesLaterSourcesUnsubscribed) {
    Marbles m;
    Observable<std::string> later = m.Hot("a|");
    Observable<std::string> failing =
        Throw<std::string>(std::make_exception_ptr(std::runtime_error("x")));
    // Merge subscribes to its sources in order. The failure arrives in frame 0, before `later`
    // gets its turn, so the hot source's record stays empty.
    EXPECT_EQ(m.Run(Merge(failing, later), std::nullopt, 2), "0:#");
    EXPECT_EQ(m.Subscriptions(0), "");
}

} // namespace
} // namespace platform::rx
