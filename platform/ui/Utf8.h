// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::utf8 {

// Number of code points in a UTF-8 string (continuation bytes are not counted).
std::size_t Length(std::string_view text);
// The first `count` code points of `text`.
std::string Truncate(std::string_view text, std::size_t count);
// Removes the last code point, if any.
void PopBack(std::string& text);

} // namespace platform::utf8
