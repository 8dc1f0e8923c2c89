// SPDX-License-Identifier: MIT
#include "records/ApiJson.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tileback {
namespace {

using JsonModel::CheckRecord;
using JsonModel::PlayerInfo;
using JsonModel::Record;

// The flag is read leniently when it is absent and strictly when it is present: missing and null
// both mean false, while text or a number in its place fails the whole answer. The top level must
// be an object.
TEST(ApiJson, ACheckRecordIgnoresExtraKeysAndReadsAMissingOrNullFlagAsFalse) {
    // The 30-digit number passes since a double can hold it rounded, while 1e99999 is far past the
    // largest double, about 1.8e308, and spoils the text even under a key that is not read.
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
        if (c.isNew) {
            // Only the first member is given, so the comparison also expects verified to be false
            // when the body does not mention it.
            EXPECT_EQ(ApiJson::ParseCheckRecord(c.body), CheckRecord{*c.isNew}) << c.body;
        } else {
            EXPECT_THROW(ApiJson::ParseCheckRecord(c.body), ApiJson::Error) << c.body;
        }
    }
    // A replayed registration says so after the flag.
    EXPECT_EQ(ApiJson::ParseCheckRecord(R"({"is_new_record": false, "verified": true})"),
              (CheckRecord{false, true}));
    // The second flag follows the rule of the first: a wrong type is an error and not a false.
    EXPECT_THROW(ApiJson::ParseCheckRecord(R"({"is_new_record": true, "verified": "yes"})"),
                 ApiJson::Error);
}

// Both fields are optional, and null counts as missing, but an empty string does not: it is
// refused. A name may have up to 8 UTF-16 code units, and an id is exactly 32 hex digits in either
// case.
TEST(ApiJson, APlayerInfoLeavesMissingAndNullTextAbsentAndRefusesOtherTypes) {
    const struct {
        std::string body;
        // Nothing here means the body must throw, while a PlayerInfo with empty members means it
        // parses with those fields absent. The cases stand on both sides of the limits: 8 units
        // pass, and 7 digits plus an emoji, which takes two units, make 9 and fail. Ids of 31 and
        // 33 digits fail, as does one of 32 characters that ends in g.
        std::optional<PlayerInfo> info;
    } cases[] = {
        {R"({"name": "太郎", "id": "70ff83728fb2701cbc52fac8df762bf1"})", PlayerInfo{"太郎", "70ff83728fb2701cbc52fac8df762bf1"}},
        {R"({"id": "70ff83728fb2701cbc52fac8df762bf1", "created": "2024"})", PlayerInfo{std::nullopt, "70ff83728fb2701cbc52fac8df762bf1"}},
        {R"({"name": null, "id": null})", PlayerInfo{}},
        {R"({"name": "\u540d\u524d", "id": "ABCDEF0123456789abcdef0123456789"})",
         PlayerInfo{"名前", "ABCDEF0123456789abcdef0123456789"}},
        {R"({"name": "12345678"})", PlayerInfo{"12345678", std::nullopt}},
        {R"({"name": "1234567😀"})", std::nullopt}, // nine UTF-16 code units
        {R"({"name": ""})", std::nullopt},
        {R"({"name": "a\u0000b"})", std::nullopt},
        {R"({"id": ""})", std::nullopt},
        {R"({"id": "\ud83d\ude00"})", std::nullopt},
        {R"({"id": "70ff83728fb2701cbc52fac8df762bf"})", std::nullopt},
        {R"({"id": "70ff83728fb2701cbc52fac8df762bf1a"})", std::nullopt},
        {R"({"id": "70ff83728fb2701cbc52fac8df762bfg"})", std::nullopt},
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
            EXPECT_THROW(ApiJson::ParsePlayerInfo(c.body), ApiJson::Error) << c.body;
        }
    }
}

// A ranking is taken whole or not at all: a row that breaks a rule makes the call throw rather
// than drop that row. Missing and null fields inside a row are allowed.
TEST(ApiJson, ARankingIsAnArrayOfObjectsInOrderAndMayBeEmpty) {
    EXPECT_TRUE(ApiJson::ParseRanking("[]").empty());
    EXPECT_TRUE(ApiJson::ParseRanking(" [ ] \n").empty());
    // The numeric rank is an extra key and is ignored, unlike a numeric score, which is refused
    // further down. The second row has its keys in another order and leaves some out, so fields
    // must be found by name.
    const std::vector<Record> two = ApiJson::ParseRanking(
        R"([{"id": "92eb5ffee6ae2fec3ad71c777531578f", "name": "二郎", "chain_n": "6-4", "score": "900", "rank": 1},
            {"score": "12", "id": null, "chain_n": "4-2"}])");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], (Record{"92eb5ffee6ae2fec3ad71c777531578f", "二郎", "6-4", "900"}));
    // The members are id, name, chain_n and score, in that order; null and missing both end as
    // nullopt.
    EXPECT_EQ(two[1], (Record{std::nullopt, std::nullopt, "4-2", "12"}));
    // A row's settings are the menu's and its score one a game can reach.
    EXPECT_EQ(ApiJson::ParseRanking(R"([{"chain_n": "4-2", "score": "0"}])").front(),
              (Record{std::nullopt, std::nullopt, "4-2", "0"}));
    // These rows are well-formed JSON with text where text belongs, so it is the values that fail:
    // settings the menu does not offer, a score one above the bound of 29227 for 5-3, a sign, a
    // leading space, a name of nine characters and an id that is not 32 hex digits.
    for (const std::string body :
         {R"([{"chain_n": "99-x"}])", R"([{"chain_n": "7-2"}])",
          R"([{"chain_n": "5-3", "score": "123456789012345678901"}])",
          R"([{"chain_n": "5-3", "score": "29228"}])", R"([{"score": "-1"}])",
          R"([{"score": " 9"}])", R"([{"name": "123456789"}])", R"([{"id": "a"}])"}) {
        EXPECT_THROW(ApiJson::ParseRanking(body), ApiJson::Error) << body;
    }
    EXPECT_EQ(ApiJson::ParseRanking(R"([{"chain_n": "5-3", "score": "29227"}])").size(), 1u)
        << "the rules' bound itself";
    // Starts with one row, so the loop from 1 to 999 brings it to exactly 1000. The closing
    // bracket is left off so that one more row can be added below.
    std::string thousand = "[{}";
    for (int i = 1; i < 1000; ++i) {
        thousand += ",{}";
    }
    EXPECT_EQ(ApiJson::ParseRanking(thousand + "]").size(), 1000u);
    EXPECT_THROW(ApiJson::ParseRanking(thousand + ",{}]"), ApiJson::Error) << "1001 rows";
    // Here it is the shape that is wrong. In the case with two ids the first row is good and the
    // second is not, and the whole array must still be refused.
    for (const std::string body :
         {R"({})", R"({"ranking": []})", R"([1])", R"([null])", R"([[]])", R"([{"score": 120}])",
          R"([{"id": "0cc175b9c0f1b6a831c399e269772661"}, {"id": false}])", R"([{"id": "0cc175b9c0f1b6a831c399e269772661"},)", "null", "<!DOCTYPE html>"}) {
        EXPECT_THROW(ApiJson::ParseRanking(body), ApiJson::Error) << body;
    }
}

// Standings are one page of a longer ranking: the counts describe the whole of it and the rows a
// slice. Rows follow the same rules as those of ParseRanking, but a page may hold far fewer of
// them.
TEST(ApiJson, StandingsReadTheirCountsAndRowsWithinTheProtocolsBounds) {
    // One row against a total of 56789 is accepted, so the parser must not demand that the rows
    // match the counts. The unknown key extra is skipped.
    const auto page = ApiJson::ParseStandings(
        R"({"chain_n":"5-3","period":"week","since":"2027-01-04T00:00:00Z","total":56789,)"
        R"("rank":1234,"offset":1228,"extra":[1],"rows":[{"id":"0888579d9d476cb575d38c178daf16e6",)"
        R"("name":"a","chain_n":"5-3","score":"120"}]})");
    EXPECT_EQ(page.chain_n, "5-3");
    EXPECT_EQ(page.period, "week");
    EXPECT_EQ(page.since, "2027-01-04T00:00:00Z");
    EXPECT_EQ(page.total, 56789u);
    EXPECT_EQ(page.rank, 1234u);
    EXPECT_EQ(page.offset, 1228u);
    ASSERT_EQ(page.rows.size(), 1u);
    EXPECT_EQ(page.rows[0].score, "120");
    // Absent counts and rows read as none.
    EXPECT_EQ(ApiJson::ParseStandings(R"({"chain_n":"5-3"})"), (JsonModel::Standings{"5-3"}));

    std::string hundredAndOne = R"({"rows":[)";
    for (int i = 0; i < 101; ++i) {
        // Puts a comma before all rows but the first. The rows are empty objects, valid in
        // themselves, so only their number can be the reason for the refusal.
        hundredAndOne += std::string(i ? "," : "") + "{}";
    }
    hundredAndOne += "]}";
    // Counts must be whole numbers, not negative, not text and within a bound that 1000000001
    // exceeds. The row cases show that rows are checked here too, and the first case that a bare
    // ranking array is no page.
    const char* refused[] = {
        R"([])",
        R"({"total":-1})",
        R"({"total":1.5})",
        R"({"rank":"3"})",
        R"({"offset":1000000001})",
        R"({"rows":{}})",
        R"({"rows":[{"chain_n":"7-3"}]})",
        R"({"rows":[{"chain_n":"5-3","score":"99999999"}]})",
        R"({"rows":[{"id":"not an id"}]})",
        R"({"period":3})",
    };
    for (const char* body : refused) {
        EXPECT_THROW(ApiJson::ParseStandings(body), ApiJson::Error) << body;
    }
    EXPECT_THROW(ApiJson::ParseStandings(hundredAndOne), ApiJson::Error);
    // Two of the same empty rows pass, which shows that the 101 above failed for their count.
    EXPECT_NO_THROW(ApiJson::ParseStandings(R"({"rows":[{},{}]})"));
}

// The percentile is checked against below and total instead of being taken on trust, so a body
// whose numbers contradict each other throws.
TEST(ApiJson, APercentileMustAgreeWithTheCountsItCameFrom) {
    // 41 of 56 is 73.2 percent, which must arrive as 73; the same counts with 74 are refused
    // below.
    const auto p = ApiJson::ParsePercentile(
        R"({"chain_n":"5-3","score":"120","below":41,"total":56,"percentile":73})");
    EXPECT_EQ(p, (JsonModel::Percentile{"5-3", "120", 41, 56, 73}));
    // With a total of 0 there is nothing to divide by, and 0 is the one answer shown to be
    // accepted; 100 for the same counts is refused.
    EXPECT_EQ(ApiJson::ParsePercentile(R"({"total":0,"percentile":0})").percentile, 0);
    // 57 of 56 would come to 101, so the quotient agrees and it is below being larger than total
    // that is wrong. For 1 of 1 the right value is 100, so -100 fails on its sign alone.
    const char* refused[] = {
        R"({"below":41,"total":56,"percentile":74})",
        R"({"below":57,"total":56,"percentile":101})",
        R"({"below":0,"total":0,"percentile":100})",
        R"({"below":1,"total":1,"percentile":-100})",
        R"({"percentile":"73"})",
        R"("73")",
    };
    for (const char* body : refused) {
        EXPECT_THROW(ApiJson::ParsePercentile(body), ApiJson::Error) << body;
    }
}

// A parser that recurses for each bracket could run out of stack on 100,000 levels, which would
// end the process instead of throwing. The error must be ApiJson::Error, as for other bad input.
TEST(ApiJson, DeepNestingAndHugeInputFailWithoutQuotingTheBody) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_THROW(ApiJson::ParseRanking(deep), ApiJson::Error);
    // The nesting sits under a key that is otherwise ignored, so skipping a value must withstand
    // depth as well as reading one.
    EXPECT_THROW(ApiJson::ParsePlayerInfo("{\"a\":" + deep + "}"), ApiJson::Error);
    // 1 << 20 is 1,048,576 digits, one number about a megabyte long.
    EXPECT_THROW(ApiJson::ParseCheckRecord(std::string(1 << 20, '9')), ApiJson::Error)
        << "a number where an object belongs";
    // Caught by hand because EXPECT_THROW cannot look at the message. An error page may carry
    // private text and messages end up in logs, so the body must not be quoted.
    try {
        ApiJson::ParseRanking("secret-token-in-an-error-page");
        FAIL();
    } catch (const ApiJson::Error& e) {
        EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace tileback
