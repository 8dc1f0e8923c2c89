// SPDX-License-Identifier: MIT
#include "platform/core/JsonNesting.h"

namespace platform {

// Tracks bracket depth, string state and the line in one scan, stopping at the first bracket past
// the limit.
std::optional<int> LineNestedDeeperThan(std::string_view text, int maxDepth) {
    int depth = 0;
    int line = 1;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (c == '\n') {
            ++line;
        }
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With maxDepth 2, "[[[" returns at the third bracket.
            if (++depth > maxDepth) {
                return line;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A stray closer at depth 0 is skipped, so it cannot offset later openers.
            --depth;
        }
    }
    return std::nullopt;
}

} // namespace platform
