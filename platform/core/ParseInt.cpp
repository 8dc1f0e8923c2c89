// SPDX-License-Identifier: MIT
#include "platform/core/ParseInt.h"

namespace platform {

namespace {

// The digits of `text`: what follows its '-', if `sign` allows one and one is there.
std::string_view Digits(std::string_view text, Sign sign) {
    if (sign == Sign::MinusAllowed && text.starts_with('-')) {
        text.remove_prefix(1);
    }
    return text;
}

bool AllDigits(std::string_view digits) {
    if (digits.empty()) {
        return false;
    }
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

} // namespace

bool IsDecimal(std::string_view text, Sign sign) {
    return AllDigits(Digits(text, sign));
}

std::optional<std::int64_t> ParseInt(std::string_view text, IntRange range, Sign sign) {
    const std::string_view digits = Digits(text, sign);
    if (!AllDigits(digits)) {
        return std::nullopt;
    }
    const bool negative = digits.size() < text.size();
    // The magnitude is gathered unsigned, so that the most negative 64-bit
    // value, whose magnitude no int64 holds, is read too.
    constexpr std::uint64_t kLargest = std::uint64_t{1} << 63;
    std::uint64_t magnitude = 0;
    for (const char c : digits) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (magnitude > (kLargest - digit) / 10) {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (!negative && magnitude == kLargest) {
        return std::nullopt;
    }
    // Two's complement: the negation of the magnitude, as an int64.
    const std::int64_t value =
        negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    if (value < range.min || value > range.max) {
        return std::nullopt;
    }
    return value;
}

} // namespace platform
