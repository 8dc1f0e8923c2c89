// SPDX-License-Identifier: MIT
// A kept score distribution against counts made row by row.

#include "server/ScoreDistribution.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tileback::server::test {
namespace {

TEST(ScoreDistribution, CountsAndGroupsAgreeWithTheRowsOneByOne) {
    // Scores of the rows, in rank order (highest first).
    const std::vector<int> rows{90, 70, 70, 70, 50, 20, 20, 0};
    // The same rows as score and count, lowest first: 1 + 2 + 1 + 3 + 1 makes the 8 rows above.
    const ScoreDistribution d({{0, 1}, {20, 2}, {50, 1}, {70, 3}, {90, 1}});
    EXPECT_EQ(d.Total(), rows.size());
    // Scores on, between and outside those kept. At 70, four rows are below and one above; the
    // three equal rows count in neither.
    for (const int score : {-1, 0, 1, 20, 49, 50, 70, 71, 90, 91}) {
        const auto below = std::count_if(rows.begin(), rows.end(), [&](int s) { return s < score; });
        const auto above = std::count_if(rows.begin(), rows.end(), [&](int s) { return s > score; });
        EXPECT_EQ(d.Below(score), static_cast<std::uint64_t>(below)) << score;
        EXPECT_EQ(d.Above(score), static_cast<std::uint64_t>(above)) << score;
    }
    // Offsets count from 0 in rank order, so 1, 2 and 3 all fall in the group of 70, each with one
    // row above.
    for (std::uint64_t offset = 0; offset < rows.size(); ++offset) {
        const auto group = d.At(offset);
        ASSERT_TRUE(group) << offset;
        EXPECT_EQ(group->score, rows[offset]) << offset;
        EXPECT_EQ(group->above, d.Above(rows[offset])) << offset;
    }
    // Offset 8 is one past the last row and has no group, as has offset 0 when there are no rows.
    EXPECT_FALSE(d.At(rows.size()));
    const ScoreDistribution empty({});
    EXPECT_EQ(empty.Total(), 0u);
    EXPECT_EQ(empty.Below(5), 0u);
    EXPECT_EQ(empty.Above(5), 0u);
    EXPECT_FALSE(empty.At(0));
}

} // namespace
} // namespace tileback::server::test
