// SPDX-License-Identifier: MIT
#include "platform/core/JsonText.h"
#include "platform/core/JsonNesting.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace platform {
namespace {

// Checks two steps of reading JSON text: LineNestedDeeperThan, which finds the line where brackets
// first exceed a depth limit, and ParseJsonText, which turns each fault into a JsonTextError
// carrying a line and a message. Lines count from 1, and a depth equal to the limit is accepted.
TEST(JsonText, NestingIsCountedOutsideStringsAndNamesTheLineOfTheFirstBracketTooDeep) {
    struct Case {
        std::string text;
        int limit;
        std::optional<int> line;
    };
    const Case cases[] = {
        {"[[[]]]", 3, std::nullopt},
        {"[[[[]]]]", 3, 1},
        {"{\"a\":\n[\n{\"b\": []}]}", 3, 3},
        {"{\"a\":\n[\n{\"b\": []}]}", 4, std::nullopt},
        // Brackets in strings, escaped quotes included, are text.
        {"[\"[[[[\\\"[[[[\", \"]]]]\"]", 1, std::nullopt},
        // Closing brackets never take the depth below zero.
        {"]]]]][[", 1, 1},
        {std::string(100000, '[') + std::string(100000, ']'), 64, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LineNestedDeeperThan(c.text, c.limit), c.line) << c.text.substr(0, 40);
    }
}

TEST(JsonText, EveryFaultNamesItsLine) {
    struct Case {
        std::string text;
        int line;
        std::string message;
    };
    // The last text is also unterminated, but its 65th bracket passes the limit of 64, so the
    // nesting message is the one expected.
    const Case cases[] = {
        {"{\n\"a\": [1e400]}", 2, "not valid JSON: number overflow parsing '1e400'"},
        {"{\n\n\"a\": tru}", 3,
         "not valid JSON: syntax error while parsing value - invalid literal"},
        {"[\"\xC3\x28\"]", 1,
         "not valid JSON: syntax error while parsing value - invalid string: ill-formed UTF-8 "
         "byte"},
        {"[1]\n[2]", 2, "not valid JSON: syntax error while parsing value - unexpected '['"},
        {"", 1, "not valid JSON: syntax error while parsing value - unexpected end of input"},
        {"\n\n" + std::string(65, '['), 3, "nested deeper than 64 levels of arrays and objects"},
    };
    for (const Case& c : cases) {
        try {
            ParseJsonText(c.text, 64);
            ADD_FAILURE() << "parsed " << c.text;
        } catch (const JsonTextError& e) {
            EXPECT_EQ(e.line, c.line) << c.text;
            // Only the start of the message is compared, leaving the parser free to add details
            // after it.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
    // Two levels under a limit of 2 still parse, and the multi-byte string comes back unchanged.
    EXPECT_EQ(ParseJsonText("{\"a\": [1, 2.5, \"\xE5\x90\x8D\"]}", 2)["a"][2], "\xE5\x90\x8D");
}

} // namespace
} // namespace platform
