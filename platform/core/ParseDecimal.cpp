// SPDX-License-Identifier: MIT
#include "platform/core/ParseDecimal.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace platform {

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

std::optional<double> ParseDecimal(std::string_view text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

#else

// strtod takes more than from_chars does: leading spaces, '+' and hexadecimal
// are turned away before it sees them. Without a call to setlocale the point is
// '.', as from_chars has it.
std::optional<double> ParseDecimal(std::string_view text) {
    std::string_view body = text;
    if (!body.empty() && body.front() == '-') {
        body.remove_prefix(1);
    }
    if (body.empty() || body.front() == '+' || body.front() == '-' ||
        std::isspace(static_cast<unsigned char>(body.front())) != 0 ||
        (body.size() > 1 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X'))) {
        return std::nullopt;
    }
    const std::string terminated(text);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(terminated.c_str(), &end);
    if (end != terminated.c_str() + terminated.size()) {
        return std::nullopt;
    }
    // Out of range: past the largest double, or below the smallest one above 0.
    // A subnormal result is a number still, as it is for from_chars.
    if (errno == ERANGE && (std::isinf(value) || value == 0.0)) {
        return std::nullopt;
    }
    return value;
}

#endif

} // namespace platform
