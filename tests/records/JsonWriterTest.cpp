// SPDX-License-Identifier: MIT
#include "records/JsonWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>
#include <string>
#include <vector>

namespace tileback {
namespace {

// Checks the exact text JsonWriter produces, first for single strings through AppendString, then
// for whole records through Write. AppendString adds to the buffer it is given, so this helper
// starts from an empty one and returns just the quoted literal. Fixed cases pin each escape, and a
// random run parses the output again to show that valid text survives. Sample adds the field kinds
// that the game's own records lack.
std::string Quoted(const std::string& utf8) {
    std::string out;
    JsonWriter::AppendString(out, utf8);
    return out;
}

TEST(JsonWriter, EscapesEverythingOutsidePrintableAsciiWithUpperCaseHex) {
    struct Case {
        // A std::string rather than a char pointer, so that a case can hold a NUL byte; that case
        // also passes its length, or the text would end up empty.
        std::string text;
        std::string json;
    };
    // U+1F600 less 0x10000 is 0xF600: its top ten bits, 0x3D, give D83D and its low ten, 0x200,
    // give DE00. The invalid cases are a stray byte, a cut-off sequence, an overlong slash, an
    // encoded surrogate and a value past U+10FFFF. The literal around \xFF is split because the
    // hex escape would otherwise take the b as another digit.
    const std::vector<Case> cases = {
        {"", R"("")"},
        {" AZaz09~!", R"(" AZaz09~!")"},
        {"\"\\/", R"("\"\\/")"},
        {"\n\r\t\f\b", R"("\n\r\t\f\b")"},
        {std::string("\0", 1), R"("\u0000")"},
        {"\x01\x1F\x7F", R"("\u0001\u001F\u007F")"},
        {"é", R"("\u00E9")"},
        {"プレイヤー", R"("\u30D7\u30EC\u30A4\u30E4\u30FC")"},
        {"\uFEFF\uFFFF", R"("\uFEFF\uFFFF")"},
        // Beyond the basic plane: a surrogate pair, both halves upper-case.
        {"😀", R"("\uD83D\uDE00")"},
        {"\U0010FFFF", R"("\uDBFF\uDFFF")"},
        // Bytes that are no UTF-8 become the replacement character, one per byte.
        {"a\xFF"
         "b",
         R"("a\uFFFDb")"},
        {"\xE3\x83", R"("\uFFFD\uFFFD")"},
        {"\xC0\xAF", R"("\uFFFD\uFFFD")"},
        {"\xED\xA0\x80", R"("\uFFFD\uFFFD\uFFFD")"},
        {"\xF4\x90\x80\x80", R"("\uFFFD\uFFFD\uFFFD\uFFFD")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Quoted(c.text), c.json) << c.json;
    }
}

TEST(JsonWriter, EveryValidStringReadsBackTheSame) {
    // The fixed seed repeats the same strings on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::uint32_t> plane(0, 0x10FFFF);
    std::uniform_int_distribution<std::uint32_t> low(0, 0x7F);
    std::uniform_int_distribution<int> length(0, 12);
    for (int n = 0; n < 2000; ++n) {
        std::u32string points;
        for (int i = length(random); i > 0; --i) {
            // Odd positions draw ASCII, control characters included, and even ones draw from the
            // whole range, so short and long sequences meet in one string.
            std::uint32_t p = (i % 2) ? low(random) : plane(random);
            // Surrogates have no valid UTF-8 form. Left in, their three bytes would come back as
            // three replacement characters and the comparison would fail.
            if (p >= 0xD800 && p <= 0xDFFF) {
                p = 0xFFFD;
            }
            points += static_cast<char32_t>(p);
        }
        // The same code points as UTF-8, encoded here by hand.
        std::string utf8;
        // The first byte holds the length mark and the top bits, each later byte 0x80 plus six
        // bits. U+00E9 becomes 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
        for (char32_t p : points) {
            if (p < 0x80) {
                utf8 += static_cast<char>(p);
            } else if (p < 0x800) {
                utf8 += static_cast<char>(0xC0 | (p >> 6));
                utf8 += static_cast<char>(0x80 | (p & 0x3F));
            } else if (p < 0x10000) {
                utf8 += static_cast<char>(0xE0 | (p >> 12));
                utf8 += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
                utf8 += static_cast<char>(0x80 | (p & 0x3F));
            } else {
                utf8 += static_cast<char>(0xF0 | (p >> 18));
                utf8 += static_cast<char>(0x80 | ((p >> 12) & 0x3F));
                utf8 += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
                utf8 += static_cast<char>(0x80 | (p & 0x3F));
            }
        }
        const std::string json = Quoted(utf8);
        for (char c : json) {
            // A raw byte above 0x7F fails here whether char is signed or not: it is either
            // negative or greater than 126.
            ASSERT_TRUE(c >= 32 && c <= 126) << json;
        }
        ASSERT_EQ(nlohmann::json::parse(json).get<std::string>(), utf8) << json;
    }
}

struct Sample {
    std::optional<std::string> text;
    bool flag = false;
    int count = 0;
    double ratio = 0;
    std::vector<std::string> tags;
    std::optional<JsonModel::PlayerInfo> owner;
};

} // namespace

template <> struct JsonFields<Sample> {
    // The order of this tuple is the order of the keys in the output, which the test below
    // compares as exact text.
    static constexpr auto fields =
        std::tuple{Field("text", &Sample::text),   Field("flag", &Sample::flag),
                   Field("count", &Sample::count), Field("ratio", &Sample::ratio),
                   Field("tags", &Sample::tags),   Field("owner", &Sample::owner)};
};

namespace {

TEST(JsonWriter, WritesRecordsCompactlyWithKeysInFieldOrder) {
    // An absent field is written as null, not left out.
    EXPECT_EQ(JsonWriter::Write(JsonModel::LocalData{}), R"({"bestScore":null,"playerInfo":null})");
    EXPECT_EQ(JsonWriter::Write(JsonModel::LocalData{"120", JsonModel::PlayerInfo{"名", "id-1"}}),
              R"({"bestScore":"120","playerInfo":{"name":"\u540D","id":"id-1"}})");
    EXPECT_EQ(JsonWriter::Write(JsonModel::PlayerInfo{std::nullopt, "x"}),
              R"({"name":null,"id":"x"})");
    Sample sample{"t", true, -3, 0.1, {"a", "b"}, JsonModel::PlayerInfo{}};
    EXPECT_EQ(JsonWriter::Write(sample),
              R"({"text":"t","flag":true,"count":-3,"ratio":0.1,"tags":["a","b"],)"
              R"("owner":{"name":null,"id":null}})");
    // JSON has no infinity, so the number becomes null, while an emptied list stays a list.
    sample.ratio = std::numeric_limits<double>::infinity();
    sample.tags.clear();
    EXPECT_EQ(JsonWriter::Write(sample),
              R"({"text":"t","flag":true,"count":-3,"ratio":null,"tags":[],)"
              R"("owner":{"name":null,"id":null}})");
}

} // namespace
} // namespace tileback
