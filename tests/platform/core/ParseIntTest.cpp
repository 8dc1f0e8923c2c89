// SPDX-License-Identifier: MIT
#include "platform/core/ParseInt.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

namespace platform {
namespace {

constexpr IntRange kInt = IntRange::Of<int>();
constexpr IntRange kInt64 = IntRange::Of<std::int64_t>();
constexpr Sign kDigits = Sign::DigitsOnly;
constexpr Sign kMinus = Sign::MinusAllowed;

struct Case {
    std::string text;
    IntRange range;
    Sign sign;
    // Whether the text is written as a decimal number at all (IsDecimal).
    bool decimal;
    std::optional<std::int64_t> value;
};

TEST(ParseInt, ReadsDecimalDigitsWithinTheRangeAndNothingElse) {
    const Case cases[] = {
        // Empty, and a sign with nothing after it.
        {"", kInt, kMinus, false, std::nullopt},
        {"-", kInt, kMinus, false, std::nullopt},
        // The sign: '-' only where allowed, never '+', never two.
        {"-5", kInt, kMinus, true, -5},
        {"-5", kInt, kDigits, false, std::nullopt},
        {"+5", kInt, kMinus, false, std::nullopt},
        {"--5", kInt, kMinus, false, std::nullopt},
        {"-+5", kInt, kMinus, false, std::nullopt},
        {"-0", kInt, kMinus, true, 0},
        // Leading zeros count for nothing, however many.
        {"007", kInt, kDigits, true, 7},
        {"-007", kInt, kMinus, true, -7},
        {"0000000000000000000000042", kInt, kDigits, true, 42},
        {"0", kInt, kDigits, true, 0},
        // Spaces anywhere, and whatever is not an ASCII digit.
        {" 5", kInt, kDigits, false, std::nullopt},
        {"5 ", kInt, kDigits, false, std::nullopt},
        {"1 2", kInt, kDigits, false, std::nullopt},
        {"- 5", kInt, kMinus, false, std::nullopt},
        {"\t5", kInt, kDigits, false, std::nullopt},
        {"5\n", kInt, kDigits, false, std::nullopt},
        {"1.5", kInt, kDigits, false, std::nullopt},
        {"1e3", kInt, kDigits, false, std::nullopt},
        {"0x10", kInt, kDigits, false, std::nullopt},
        {"12a", kInt, kDigits, false, std::nullopt},
        {"\xEF\xBC\x91\xEF\xBC\x92", kInt, kDigits, false, std::nullopt}, // full-width "12"
        {std::string("1\0", 2), kInt, kDigits, false, std::nullopt},
        // The ends of 32 bits, and one past them.
        {"2147483647", kInt, kDigits, true, 2147483647},
        {"2147483648", kInt, kDigits, true, std::nullopt},
        {"-2147483648", kInt, kMinus, true, -2147483648LL},
        {"-2147483649", kInt, kMinus, true, std::nullopt},
        {"4294967296", kInt, kDigits, true, std::nullopt},
        // The ends of 64 bits, one past them, and far past them.
        {"9223372036854775807", kInt64, kDigits, true, INT64_MAX},
        {"9223372036854775808", kInt64, kDigits, true, std::nullopt},
        {"-9223372036854775808", kInt64, kMinus, true, INT64_MIN},
        {"-9223372036854775809", kInt64, kMinus, true, std::nullopt},
        {"18446744073709551616", kInt64, kDigits, true, std::nullopt},
        {"99999999999999999999999999", kInt64, kDigits, true, std::nullopt},
        // A range's ends belong to it; one step past either does not.
        {"3", {3, 20}, kDigits, true, 3},
        {"20", {3, 20}, kDigits, true, 20},
        {"2", {3, 20}, kDigits, true, std::nullopt},
        {"21", {3, 20}, kDigits, true, std::nullopt},
        {"-3", {-3, 3}, kMinus, true, -3},
        {"-4", {-3, 3}, kMinus, true, std::nullopt},
        {"-0", {0, 65535}, kMinus, true, 0},
        {"-1", {0, 65535}, kMinus, true, std::nullopt},
        {"5", {5, 5}, kDigits, true, 5},
        {"5", {6, 5}, kDigits, true, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsDecimal(c.text, c.sign), c.decimal) << '"' << c.text << '"';
        EXPECT_EQ(ParseInt(c.text, c.range, c.sign), c.value) << '"' << c.text << '"';
    }
}

// What std::from_chars reads into an integer of type Int: the standard
// library's strict reading, which ParseInt keeps to on every build.
template <class Int> std::optional<std::int64_t> FromChars(const std::string& text) {
    Int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

// With its type's whole range, a leading '-' for a signed type and none for
// an unsigned one, ParseInt takes exactly the texts from_chars takes.
TEST(ParseInt, AgreesWithFromCharsOverATypesWholeRange) {
    const std::string texts[] = {
        // Signs, zeros and what is no number.
        "0", "-0", "7", "-7", "007", "-007", "", "-", "+1", " 1", "1 ", "--1", "1-", "0x1F", "1e2",
        "1.0", "000000000000000000000000000001",
        // The ends of 32 and 64 bits, signed and unsigned, and one past each.
        "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967295", "4294967296",
        "9223372036854775807", "9223372036854775808", "-9223372036854775808",
        "-9223372036854775809"};
    for (const std::string& text : texts) {
        EXPECT_EQ(ParseInt(text, IntRange::Of<int>(), kMinus), FromChars<int>(text))
            << '"' << text << '"';
        EXPECT_EQ(ParseInt(text, IntRange::Of<std::int64_t>(), kMinus),
                  FromChars<std::int64_t>(text))
            << '"' << text << '"';
        EXPECT_EQ(ParseInt(text, IntRange::Of<std::uint32_t>(), kDigits),
                  FromChars<std::uint32_t>(text))
            << '"' << text << '"';
    }
}

} // namespace
} // namespace platform
