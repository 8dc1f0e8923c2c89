// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

namespace tileback {

// A pattern: a stack of distinct tile ids, each a side neighbour of the one
// before it. The top of the stack (back(), where push_back pushes) is the
// pattern's FIRST tile, so popping the stack gives the tiles in the order in
// which they are shown and traced. Tile ids number a col x row grid row by
// row from 0: id = row * col + column.
using Pattern = std::vector<int>;

// The tiles of `pattern` in showing and tracing order: the top (first tile)
// first, the bottom last.
inline std::vector<int> TraceOrder(const Pattern& pattern) {
    return std::vector<int>(pattern.rbegin(), pattern.rend());
}

// The pattern whose tracing order is `trace`: trace.front() becomes the top.
inline Pattern FromTraceOrder(const std::vector<int>& trace) {
    return Pattern(trace.rbegin(), trace.rend());
}

} // namespace tileback
