// SPDX-License-Identifier: MIT
#include "protocol/ChainAndN.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tileback::protocol {
namespace {

// Checks that a chain and a back number are joined by a dash and cut apart again as plain text:
// empty or non-numeric parts pass through unchanged.
TEST(ChainAndN, JoinPassesBothPartsOnAsTheyAre) {
    struct Case {
        std::string chain, backNum, text;
    };
    for (const Case& c : {Case{"5", "3", "5-3"}, Case{"", "3", "-3"}, Case{"4", "", "4-"},
                          Case{"", "", "-"}, Case{"05", "x", "05-x"}}) {
        EXPECT_EQ(ChainAndN::Join(c.chain, c.backNum), c.text);
    }
}

TEST(ChainAndN, SplitCutsAtTheFirstDashAndRefusesTextWithoutOne) {
    struct Case {
        std::string text;
        std::optional<std::pair<std::string, std::string>> parts;
    };
    // Later dashes stay in the second part, so "5-3-1" gives "5" and "3-1". A lone dash gives two
    // empty parts, which is not the same as no result.
    for (const Case& c : {
             Case{"5-3", std::pair<std::string, std::string>{"5", "3"}},
             Case{"5-3-1", std::pair<std::string, std::string>{"5", "3-1"}},
             Case{"-", std::pair<std::string, std::string>{"", ""}},
             Case{"53", std::nullopt},
             Case{"", std::nullopt},
         }) {
        const auto parts = ChainAndN::Split(c.text);
        // Stops the test on a mismatch, so the expected parts are not read below when there are
        // none.
        ASSERT_EQ(parts.has_value(), c.parts.has_value()) << c.text;
        if (parts) {
            EXPECT_EQ(std::string(parts->first), c.parts->first) << c.text;
            EXPECT_EQ(std::string(parts->second), c.parts->second) << c.text;
        }
    }
}

} // namespace
} // namespace tileback::protocol
