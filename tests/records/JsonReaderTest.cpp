// SPDX-License-Identifier: MIT
#include "records/JsonReader.h"

#include <gtest/gtest.h>

namespace tileback {
namespace {

using JsonModel::LocalData;
using JsonModel::PlayerInfo;

// Checks how JSON text turns into typed records. Each text is parsed by nlohmann::json and the
// tree goes to JsonReader::Read; the test then compares the resulting record, or the JsonReadError
// it throws. LocalData and PlayerInfo cover strings, nesting and absent fields, while Counts, a
// record made for the test, adds whole numbers, a flag and a list.
LocalData ReadLocalData(const char* text) {
    return JsonReader::Read<LocalData>(nlohmann::json::parse(text));
}

TEST(JsonReader, SkipsUnknownKeysAndLeavesMissingOrNullFieldsAbsent) {
    struct Case {
        const char* json;
        LocalData expected;
    };
    // An empty playerInfo object gives a present record with both fields absent, while null leaves
    // the whole record absent. Keys match by exact case, so BestScore counts as unknown.
    const std::vector<Case> cases = {
        {R"({})", {}},
        {R"({"bestScore":null,"playerInfo":null})", {}},
        {R"({"bestScore":"12"})", {"12", std::nullopt}},
        {R"({"playerInfo":{}})", {std::nullopt, PlayerInfo{}}},
        {R"({"playerInfo":{"id":"i"},"bestScore":"3"})", {"3", PlayerInfo{std::nullopt, "i"}}},
        {R"({"bestScore":"1","extra":[1,{"a":null}],"playerInfo":{"name":"n","more":1}})",
         {"1", PlayerInfo{"n", std::nullopt}}},
        // Text is handed on as it is, number-like or not.
        {R"({"bestScore":"abc"})", {"abc", std::nullopt}},
        {R"({"BestScore":"9"})", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadLocalData(c.json), c.expected) << c.json;
    }
}

TEST(JsonReader, AValueOfTheWrongTypeNamesItsKeyPath) {
    struct Case {
        const char* json;
        const char* message;
    };
    for (const Case& c : {
             Case{R"({"bestScore":120})", "bestScore: expected a string, got number"},
             Case{R"({"bestScore":["1"]})", "bestScore: expected a string, got array"},
             Case{R"({"playerInfo":"me"})", "playerInfo: expected an object, got string"},
             Case{R"({"playerInfo":{"id":7}})", "playerInfo.id: expected a string, got number"},
             Case{R"({"playerInfo":{"name":true}})",
                  "playerInfo.name: expected a string, got boolean"},
             Case{R"([])", "the document: expected an object, got array"},
         }) {
        // The whole message is compared because the key path in it matters; EXPECT_THROW would
        // check the type alone.
        try {
            ReadLocalData(c.json);
            ADD_FAILURE() << c.json << " was read";
        } catch (const JsonReadError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

struct Counts {
    int small = 0;
    unsigned big = 0;
    bool flag = false;
    std::vector<int> list;
};

} // namespace

// A template cannot be specialised from inside a nested unnamed namespace, so that namespace is
// closed here and reopened afterwards.
template <> struct JsonFields<Counts> {
    static constexpr auto fields =
        std::tuple{Field("small", &Counts::small), Field("big", &Counts::big),
                   Field("flag", &Counts::flag), Field("list", &Counts::list)};
};

namespace {

TEST(JsonReader, NumbersMustBeWholeAndFitTheirField) {
    auto read = [](const char* text) {
        return JsonReader::Read<Counts>(nlohmann::json::parse(text));
    };
    // Both numbers sit at the edge of their 32-bit field. In the bad list, 2147483648 is one past
    // the largest int, and a single text element spoils the whole list.
    Counts counts = read(R"({"small":-2147483648,"big":4294967295,"flag":true,"list":[1,2]})");
    EXPECT_EQ(counts.small, -2147483648);
    EXPECT_EQ(counts.big, 4294967295u);
    EXPECT_TRUE(counts.flag);
    EXPECT_EQ(counts.list, (std::vector<int>{1, 2}));
    for (const char* bad : {R"({"small":2147483648})", R"({"small":1.5})", R"({"big":-1})",
                            R"({"flag":1})", R"({"list":[1,"2"]})", R"({"list":{}})"}) {
        EXPECT_THROW(read(bad), JsonReadError) << bad;
    }
}

} // namespace
} // namespace tileback
