// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace platform {

// Whether `text` is well-formed UTF-8: no stray continuation bytes, no
// truncated sequences, no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view text);

} // namespace platform
