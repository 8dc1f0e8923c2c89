// SPDX-License-Identifier: MIT
#include "settings/Texts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace tileback {
namespace {

// The places {0} to {9} a text names.
std::set<char> Places(std::string_view text) {
    // A set, so order and repetition do not matter: "{1} then {0}" and "{0}{1}{0}" both give 0 and
    // 1. Languages may therefore order the places differently and still compare equal.
    std::set<char> places;
    // Written as i + 2 < size because size - 2 would wrap to a huge number for texts shorter than
    // two characters.
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        if (text[i] == '{' && text[i + 2] == '}' && text[i + 1] >= '0' && text[i + 1] <= '9') {
            places.insert(text[i + 1]);
        }
    }
    return places;
}

TEST(Texts, EveryEntryIsThereOnceAndBothLanguagesFillTheSamePlaces) {
    std::size_t count = 0;
    const Texts::Entry* entries = Texts::Entries(count);
    // An empty catalogue would pass the loop without checking anything.
    ASSERT_GT(count, 0u);
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < count; ++i) {
        const Texts::Entry& e = entries[i];
        EXPECT_TRUE(seen.insert(e.english).second) << "twice: " << e.english;
        EXPECT_FALSE(e.japanese.empty()) << e.english;
        EXPECT_EQ(Places(e.english), Places(e.japanese)) << e.english;
        // Places sees digits only, so these named places are looked for separately. The closing
        // brace is left out, so whatever follows the letter is accepted. Only presence is
        // compared, not how often a name occurs.
        for (const char* named : {"{N", "{L"}) {
            EXPECT_EQ(e.english.find(named) != std::string_view::npos,
                      e.japanese.find(named) != std::string_view::npos)
                << e.english;
        }
    }
}

// The ranking panel's messages are fixed texts: the Japanese is theirs, byte
// for byte, with the ASCII tilde.
TEST(Texts, TheRankingMessagesAreTheFixedJapaneseTexts) {
    struct Case {
        const char* english;
        const char* japanese;
    };
    for (const Case& c :
         {Case{"Please try again where the connection is good",
               "\xE9\x80\x9A\xE4\xBF\xA1\xE7\x92\xB0\xE5\xA2\x83\xE3\x81\xAE\xE8\x89\xAF\xE3\x81"
               "\x84\xE5\xA0\xB4\xE6\x89\x80\xE3\x81\xA7\xE3\x82\x82\xE3\x81\x86\xE4\xB8\x80\xE5"
               "\xBA\xA6\xE3\x81\x8A\xE8\xA9\xA6\xE3\x81\x97\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95"
               "\xE3\x81\x84"},
          Case{"The name has been changed",
               "\xE5\x90\x8D\xE5\x89\x8D\xE3\x82\x92\xE5\xA4\x89\xE6\x9B\xB4\xE3\x81\x97\xE3\x81"
               "\xBE\xE3\x81\x97\xE3\x81\x9F"},
          Case{"Communication failed",
               "\xE9\x80\x9A\xE4\xBF\xA1\xE3\x81\xAB\xE5\xA4\xB1\xE6\x95\x97\xE3\x81\x97\xE3\x81"
               "\xBE\xE3\x81\x97\xE3\x81\x9F"}}) {
        EXPECT_EQ(Texts::Translate(Language::Japanese, c.english), c.japanese) << c.english;
        EXPECT_EQ(Texts::Translate(Language::English, c.english), c.english);
    }
    // The expected text is cut around "1~8" because a \x escape takes in all hex digits that
    // follow: \xAF directly before the 1 would be read as one longer escape. The "8" comes from
    // filling {0}.
    EXPECT_EQ(
        Texts::Format(Texts::Translate(Language::Japanese, "Enter a name of 1 to {0} characters"),
                      {"8"}),
        "\xE5\x90\x8D\xE5\x89\x8D\xE3\x81\xAF"
        "1~8"
        "\xE6\x96\x87\xE5\xAD\x97\xE3\x81\xA7\xE5\x85\xA5\xE5\x8A\x9B\xE3\x81\x97\xE3\x81"
        "\xA6\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95\xE3\x81\x84");
}

// The fonts are cut down to the characters the game shows; those of the
// catalogue's Japanese are listed for the cut in web/font-text.txt.
TEST(Texts, EveryCharacterOfTheJapaneseIsInTheFontsCut) {
    // The path starts from the source directory set by the build, so the test does not depend on
    // where it is run.
    std::ifstream in(std::string(TILEBACK_SOURCE_DIR) + "/web/font-text.txt");
    ASSERT_TRUE(in) << "web/font-text.txt";
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    const std::string listed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t count = 0;
    const Texts::Entry* entries = Texts::Entries(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view ja = entries[i].japanese;
        for (std::size_t at = 0; at < ja.size();) {
            const auto lead = static_cast<unsigned char>(ja[at]);
            // The length of a UTF-8 character from its first byte: 0x41 gives 1, 0xC3 gives 2,
            // 0xE5 gives 3, 0xF0 gives 4. This holds only while `at` stands on a first byte, which
            // stepping by `n` keeps true for valid text.
            const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            // ASCII characters are passed over: the list is not required to hold them.
            if (n > 1) {
                EXPECT_NE(listed.find(ja.substr(at, n)), std::string::npos)
                    << "\"" << ja.substr(at, n) << "\" of \"" << ja
                    << "\" is missing from web/font-text.txt";
            }
            at += n;
        }
    }
}

TEST(Texts, ATextTheCatalogueLacksIsShownAsWrittenInBothLanguages) {
    EXPECT_FALSE(Texts::Has("TILEBACK"));
    // The fallback is the text itself, so a missing entry shows as English and not as a blank.
    EXPECT_EQ(Texts::Translate(Language::Japanese, "TILEBACK"), "TILEBACK");
    EXPECT_EQ(Texts::Translate(Language::Japanese, "Best: "), "Best: ")
        << "the result screen's fixed texts are the same in both";
}

TEST(Texts, FormatFillsEachPlaceWhereTheLanguagePutsIt) {
    struct Case {
        const char* pattern;
        const char* out;
    };
    // With "5" and "3", {0} is 5 and {1} is 3. A place may repeat, one without an argument such as
    // {2} stays as written, and so does a brace that opens no place, even as the last character.
    for (const Case& c : {Case{"Play {0} · {1}", "Play 5 · 3"}, Case{"{1} then {0}", "3 then 5"},
                          Case{"{0}{0}", "55"}, Case{"{2} stays", "{2} stays"},
                          Case{"{x} {", "{x} {"}, Case{"", ""}}) {
        EXPECT_EQ(Texts::Format(c.pattern, {"5", "3"}), c.out) << c.pattern;
    }
}

} // namespace
} // namespace tileback
