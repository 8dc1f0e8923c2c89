// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

namespace platform {

// Where JSON text nests its arrays and objects deeper than `maxDepth`: the
// 1-based line of the first bracket past the limit, or nothing. One pass over
// the bytes with no recursion, so it can run before a parser that would build
// (and later copy, print or compare by recursion) a tree of any depth. Brackets
// inside strings do not count; the text need not be valid JSON.
std::optional<int> LineNestedDeeperThan(std::string_view text, int maxDepth);

} // namespace platform
