// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace platform {

// An inclusive range of whole numbers a text may name.
struct IntRange {
    std::int64_t min = 0;
    std::int64_t max = 0;

    // Every value of the integer type Int, such as IntRange::Of<int>().
    template <class Int> static constexpr IntRange Of() {
        return {std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max()};
    }
};

// Whether a '-' may stand before the digits.
enum class Sign { DigitsOnly, MinusAllowed };

// Whether `text` is written as ParseInt reads a number, whatever its value:
// one or more ASCII digits 0-9, after one '-' when `sign` allows it. Nothing
// else is taken: no '+', no spaces before, between or after, no point or
// exponent, no hexadecimal, no other script's digits.
bool IsDecimal(std::string_view text, Sign sign = Sign::DigitsOnly);

// Reads a whole text as a decimal integer within `range`: a text IsDecimal
// takes, whose value lies in the range; nothing for any other. Leading zeros
// count for nothing ("007" is 7, "-0" is 0), and any number of them may come;
// a value past 64 bits lies outside every range. The command lines, the
// scene-shared store, the data file, the settings and the ranking server's
// forms all read their whole numbers through it, so they agree on what one is.
std::optional<std::int64_t> ParseInt(std::string_view text, IntRange range,
                                     Sign sign = Sign::DigitsOnly);

} // namespace platform
