// SPDX-License-Identifier: MIT
#include "platform/core/ParseDecimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace platform {
namespace {

// Pairs a text with the double that ParseDecimal must return, or with nullopt where it must refuse
// the text. One table test walks these pairs, and a second test covers negative zero and NaN,
// which plain equality cannot check.
struct Case {
    std::string text;
    std::optional<double> expected;
};

// The same table holds for from_chars (native) and for the strtod fallback
// (wasm): the two readings must not part.
TEST(ParseDecimal, ReadsWhatFromCharsReadsAndNothingMore) {
    const double inf = std::numeric_limits<double>::infinity();
    // The whole text has to be a number, so a space on either side or an unfinished exponent such
    // as "1e" is refused. Values too large or too small for a double are refused as well, while
    // the subnormal 4e-320 is still read.
    const Case cases[] = {
        {"0", 0.0},
        {"2.5", 2.5},
        {"-1.25", -1.25},
        {".5", 0.5},
        {"5.", 5.0},
        {"0.1", 0.1},
        {"1e3", 1000.0},
        {"1.5E+3", 1500.0},
        {"1e-2", 0.01},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"4e-320", 4e-320},
        {"inf", inf},
        {"-Infinity", -inf},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"--1", std::nullopt},
        {"-+1", std::nullopt},
        {"0x10", std::nullopt},
        {"-0X1p3", std::nullopt},
        {"1e", std::nullopt},
        {"1,5", std::nullopt},
        {"abc", std::nullopt},
        {"1e400", std::nullopt},
        {"-1e400", std::nullopt},
        {"1e-400", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> got = ParseDecimal(c.text);
        // Asserting here ends the test on a mismatch, so the expected value is never dereferenced
        // when empty.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << '"' << c.text << '"';
        if (got) {
            EXPECT_EQ(*got, *c.expected) << '"' << c.text << '"';
        }
    }
}

TEST(ParseDecimal, NegativeZeroAndNotANumberKeepWhatTheyAre) {
    const std::optional<double> zero = ParseDecimal("-0");
    ASSERT_TRUE(zero);
    // -0.0 compares equal to 0.0, so only the sign bit tells them apart.
    EXPECT_TRUE(std::signbit(*zero));
    const std::optional<double> nan = ParseDecimal("nan");
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(*nan));
}

} // namespace
} // namespace platform
