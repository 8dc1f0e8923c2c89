// SPDX-License-Identifier: MIT
#include "platform/ui/Utf8.h"

namespace platform::utf8 {

namespace {
// Tells the bytes that continue a code point (10xxxxxx) from those that start one, so the
// functions below count and cut only at whole code points.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }
} // namespace

std::size_t Length(std::string_view text) {
    std::size_t n = 0;
    for (char c : text) {
        if (!IsContinuation(c)) {
            ++n;
        }
    }
    return n;
}

std::string Truncate(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsContinuation(text[i])) {
            // Tested only where a code point starts, so the last one kept has all its bytes: "éa"
            // cut to 1 stops at index 2.
            if (seen == count) {
                return std::string(text.substr(0, i));
            }
            ++seen;
        }
    }
    return std::string(text);
}

void PopBack(std::string& text) {
    // Continuation bytes sit behind their lead byte, so they go first and the lead after them.
    while (!text.empty() && IsContinuation(text.back())) {
        text.pop_back();
    }
    if (!text.empty()) {
        text.pop_back();
    }
}

} // namespace platform::utf8
