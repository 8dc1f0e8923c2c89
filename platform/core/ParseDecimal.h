// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

namespace platform {

// Reads a whole text as a decimal number, as std::from_chars reads a double:
// an optional '-', digits with an optional point and exponent, or inf or nan;
// no spaces, '+' or hexadecimal. Gives nothing for an empty text, one with
// anything after the number, or a number too large or too small for a double.
// The command line, scripts and data files read their numbers through it, so
// they read the same wherever the standard library lacks from_chars for doubles
// (libc++ as used for wasm).
std::optional<double> ParseDecimal(std::string_view text);

} // namespace platform
