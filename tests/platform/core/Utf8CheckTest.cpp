// SPDX-License-Identifier: MIT
#include "platform/core/Utf8Check.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace platform {
namespace {

TEST(Utf8Check, TellsWellFormedUtf8) {
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"plain", true},
        {"\xE5\x90\x8D\xE5\x89\x8D", true}, // 名前
        {"\xF0\x9F\x98\x80", true},         // U+1F600
        {"\xFF", false},                    // never in UTF-8
        {"\x80", false},                    // a lone continuation byte
        {"\xC3", false},                    // cut short
        {"\xC0\xAF", false},                // overlong '/'
        {"\xE0\x80\xAF", false},            // overlong, three bytes
        {"\xED\xA0\x80", false},            // a surrogate
        {"\xF4\x90\x80\x80", false},        // past U+10FFFF
        {"\xE5\x90", false},                // cut short
    };
    for (const auto& [text, ok] : cases) {
        EXPECT_EQ(IsUtf8(text), ok) << ::testing::PrintToString(text);
    }
}

// Each length's first and last code point, and the byte just past each edge
// the lead byte sets for the byte after it.
TEST(Utf8Check, TakesEveryEdgeOfTheCodeSpaceAndNothingPastIt) {
    const std::pair<std::string, bool> cases[] = {
        {std::string(1, '\0'), true}, // U+0000
        {"\x7F", true},               // U+007F
        {"\xC2\x80", true},           // U+0080
        {"\xC1\xBF", false},          // U+007F, overlong
        {"\xDF\xBF", true},           // U+07FF
        {"\xE0\xA0\x80", true},       // U+0800
        {"\xE0\x9F\xBF", false},      // U+07FF, overlong
        {"\xED\x9F\xBF", true},       // U+D7FF, below the surrogates
        {"\xED\xBF\xBF", false},      // U+DFFF, the last surrogate
        {"\xEE\x80\x80", true},       // U+E000, above them
        {"\xEF\xBF\xBF", true},       // U+FFFF
        {"\xF0\x90\x80\x80", true},   // U+10000
        {"\xF0\x8F\xBF\xBF", false},  // U+FFFF, overlong
        {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
        {"\xF5\x80\x80\x80", false},  // a lead byte past U+10FFFF
        {"\xE5\x90\x28", false},      // the third byte no continuation
        {"\xF0\x9F\x98", false},      // cut short before the fourth byte
        {"a\xF0\x9F\x98\x80z", true}, // a sequence between ASCII
    };
    for (const auto& [text, ok] : cases) {
        EXPECT_EQ(IsUtf8(text), ok) << ::testing::PrintToString(text);
    }
}

} // namespace
} // namespace platform
