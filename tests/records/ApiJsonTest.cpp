/*
 * Feeds response bodies to the three JSON parsers and checks that each gives either a complete
 * result or an ApiJson::Error. Unknown keys are skipped, and missing or null fields fall back to
 * false or to an absent value. A field of the wrong type, a wrong outermost type or unreadable
 * text fails the whole body. The first two tests are tables in which an empty optional marks a
 * body that must be refused.
 */
#include "records/ApiJson.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tileback {
namespace {

using JsonModel::CheckRecord;
using JsonModel::PlayerInfo;
using JsonModel::Record;

TEST(ApiJson, ACheckRecordIgnoresExtraKeysAndReadsAMissingOrNullFlagAsFalse) {
    const struct {
        std::string body;
        std::optional<bool> isNew; // nothing: the answer fails
    } cases[] = {
        {R"({"is_new_record": true})", true},
        {R"({"is_new_record": false, "rank": 3, "extra": {"a": [1, 2]}})", false},
        {R"({"rank": 1})", false},
        {R"({})", false},
        {R"({"is_new_record": null})", false},
        {R"( {"is_new_record":true,"is_new_record":false} )", false}, // the last one counts
        {R"({"is_new_record": true, "huge": 123456789012345678901234567890})", true},
        // A number no double can hold makes the text unreadable, wherever it is.
        {R"({"is_new_record": true, "huge": 1e99999})", std::nullopt},
        {R"({"is_new_record": "true"})", std::nullopt},
        {R"({"is_new_record": 1})", std::nullopt},
        {R"([{"is_new_record": true}])", std::nullopt},
        {R"([])", std::nullopt},
        {R"(true)", std::nullopt},
        {R"(null)", std::nullopt},
        {"", std::nullopt},
        {R"({"is_new_record": tru)", std::nullopt},
        {"<html><body>It works</body></html>", std::nullopt},
    };
    for (const auto& c : cases) {
        // This asks whether an answer is expected at all, not whether it is true: an optional
        // holding false still takes this branch.
        if (c.isNew) {
            EXPECT_EQ(ApiJson::ParseCheckRecord(c.body), CheckRecord{*c.isNew}) << c.body;
        } else {
            EXPECT_THROW(ApiJson::ParseCheckRecord(c.body), ApiJson::Error) << c.body;
        }
    }
}

TEST(ApiJson, APlayerInfoLeavesMissingAndNullTextAbsentAndRefusesOtherTypes) {
    const struct {
        std::string body;
        std::optional<PlayerInfo> info;
    } cases[] = {
        {R"({"name": "太郎", "id": "p-1"})", PlayerInfo{"太郎", "p-1"}},
        {R"({"id": "p-1", "created": "2024"})", PlayerInfo{std::nullopt, "p-1"}},
        {R"({"name": null, "id": null})", PlayerInfo{}},
        {R"({"name": "", "id": ""})", PlayerInfo{"", ""}},
        {R"({"name": "\u540d\u524d", "id": "\ud83d\ude00"})", PlayerInfo{"名前", "😀"}},
        {R"({"name": "a\u0000b"})", PlayerInfo{std::string("a\0b", 3), std::nullopt}},
        {R"({"id": 123})", std::nullopt},
        {R"({"id": 123456789012345678901234567890})", std::nullopt},
        {R"({"name": ["a"]})", std::nullopt},
        {R"({"name": {"first": "a"}})", std::nullopt},
        {R"({"name": true})", std::nullopt},
        {R"("p-1")", std::nullopt},
        {"{\"name\": \"\xff\xfe\"}", std::nullopt}, // not UTF-8
    };
    for (const auto& c : cases) {
        if (c.info) {
            EXPECT_EQ(ApiJson::ParsePlayerInfo(c.body), *c.info) << c.body;
        } else {
            // A number is not turned into text, so a numeric id is refused whatever its size.
            EXPECT_THROW(ApiJson::ParsePlayerInfo(c.body), ApiJson::Error) << c.body;
        }
    }
}

TEST(ApiJson, ARankingIsAnArrayOfObjectsInOrderAndMayBeEmpty) {
    EXPECT_TRUE(ApiJson::ParseRanking("[]").empty());
    // White space around and inside the empty array makes no difference.
    EXPECT_TRUE(ApiJson::ParseRanking(" [ ] \n").empty());
    const std::vector<Record> two = ApiJson::ParseRanking(
        R"([{"id": "b", "name": "二郎", "chain_n": "6-4", "score": "900", "rank": 1},
            {"score": "12", "id": null, "chain_n": "4-2"}])");
    // This stops the test on a wrong count, because the next lines index both elements.
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], (Record{"b", "二郎", "6-4", "900"}));
    // Keys may come in another order. The null id and the missing name both end up absent.
    EXPECT_EQ(two[1], (Record{std::nullopt, std::nullopt, "4-2", "12"}));
    // The settings and the score are shown as received, however odd.
    EXPECT_EQ(
        ApiJson::ParseRanking(R"([{"chain_n": "99-x", "score": "123456789012345678901"}])").front(),
        (Record{std::nullopt, std::nullopt, "99-x", "123456789012345678901"}));
    // One bad element spoils the whole list: in the case with two objects the first is valid, but
    // the false id of the second refuses both. A score sent as the number 120 is refused as well,
    // since scores are read as text.
    for (const std::string body :
         {R"({})", R"({"ranking": []})", R"([1])", R"([null])", R"([[]])", R"([{"score": 120}])",
          R"([{"id": "a"}, {"id": false}])", R"([{"id": "a"},)", "null", "<!DOCTYPE html>"}) {
        EXPECT_THROW(ApiJson::ParseRanking(body), ApiJson::Error) << body;
    }
}

TEST(ApiJson, DeepNestingAndHugeInputFailWithoutQuotingTheBody) {
    // The brackets balance, so it is the depth of 100000 levels that strains a parser, and it must
    // end in an Error rather than exhaust the stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_THROW(ApiJson::ParseRanking(deep), ApiJson::Error);
    // Here the nesting sits under an unknown key that would otherwise be skipped, so skipped
    // values are bound by the depth limit too.
    EXPECT_THROW(ApiJson::ParsePlayerInfo("{\"a\":" + deep + "}"), ApiJson::Error);
    // The body is 1048576 digits long.
    EXPECT_THROW(ApiJson::ParseCheckRecord(std::string(1 << 20, '9')), ApiJson::Error)
        << "a number where an object belongs";
    // The exception is caught by hand because its message has to be examined. FAIL covers the case
    // where nothing is thrown.
    try {
        ApiJson::ParseRanking("secret-token-in-an-error-page");
        FAIL();
    } catch (const ApiJson::Error& e) {
        // The body starts with this word, so finding it in the message would mean that the input
        // was quoted.
        EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace tileback
