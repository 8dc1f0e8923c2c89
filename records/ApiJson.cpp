// SPDX-License-Identifier: MIT
#include "records/ApiJson.h"

#include "protocol/Bounds.h"
#include "protocol/Fields.h"
#include "rules/GameSettings.h"
#include "rules/ScoreRules.h"

#include "platform/core/ParseInt.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace tileback {

namespace {

using nlohmann::json;

// Deeper than any answer: a ranking is an array of objects of strings.
constexpr int kMaxDepth = 16;

// Turns a body into a JSON document or throws ApiJson::Error; every public parser here starts with
// it. Both kinds of failure leave as that one type, so callers need not know nlohmann's
// exceptions.
json Parse(std::string_view body) {
    const json::parser_callback_t limitDepth = [](int depth, json::parse_event_t event, json&) {
        // The parser reports a container with the depth of its parent, so the outermost one
        // arrives with depth 0. With a limit of 16, seventeen nested containers pass and the
        // eighteenth throws as it opens, before its contents are read.
        if (depth > kMaxDepth && (event == json::parse_event_t::object_start ||
                                  event == json::parse_event_t::array_start)) {
            throw ApiJson::Error("the answer is nested too deeply");
        }
        // True keeps the value. Returning false for a container that is too deep would only drop
        // it and let parsing go on, which is why the branch above throws instead.
        return true;
    };
    try {
        return json::parse(body.begin(), body.end(), limitDepth);
    } catch (const json::exception&) {
        // nlohmann's message quotes the body: say only what kind of fault it is.
        throw ApiJson::Error("the answer is not JSON");
    }
}

// Returns its own argument by reference, so the caller must keep the parsed document in a named
// variable for as long as it uses the result. `what` completes the message, as in "the answer is
// not an object".
const json& ExpectObject(const json& value, const char* what) {
    if (!value.is_object()) {
        throw ApiJson::Error(std::string("the answer is not ") + what);
    }
    return value;
}

// Absent and null both give nullopt, while an empty string comes back as a present value. Callers
// that need non-empty text must test for that themselves. A number or other type throws rather
// than being converted.
std::optional<std::string> StringField(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_string()) {
        throw ApiJson::Error(std::string("\"") + key + "\" is not text");
    }
    return it->get<std::string>();
}

// Absent or null reads as false, so a flag counts as set only when the answer says true outright;
// 1 or "true" throws.
bool BoolField(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return false;
    }
    if (!it->is_boolean()) {
        throw ApiJson::Error(std::string("\"") + key + "\" is not true or false");
    }
    return it->get<bool>();
}

// The bounds of the fields a player's identity and a ranking row share; an
// absent field passes, as the readers are lenient about those.
void CheckId(const std::optional<std::string>& id) {
    if (id && !protocol::Bounds::IsPlayerId(*id)) {
        throw ApiJson::Error(std::string("\"") + protocol::PlayerInfoKeys::kId + "\" is not " +
                             std::to_string(protocol::Bounds::kIdDigits) + " hexadecimal digits");
    }
}

void CheckName(const std::optional<std::string>& name) {
    // The limit is in UTF-16 code units, not bytes or characters: a character above U+FFFF takes
    // two of them.
    if (name && !protocol::Bounds::IsPlayerName(*name)) {
        throw ApiJson::Error(std::string("\"") + protocol::PlayerInfoKeys::kName +
                             "\" is not 1 to " +
                             std::to_string(protocol::Bounds::kMaxNameUnits) +
                             " UTF-16 code units of text");
    }
}

// The highest score any of the title menu's settings can reach.
int HighestMenuScore() {
    int highest = 0;
    for (int chain = GameSettings::kChainChoices.min; chain <= GameSettings::kChainChoices.max;
         ++chain) {
        for (int backNum = GameSettings::kBackNumChoices.min;
             backNum <= GameSettings::kBackNumChoices.max; ++backNum) {
            // Tries every pair, both range ends included, so nothing here relies on the score
            // growing with either setting.
            highest = std::max(highest, ScoreRules::MaxScore(GameSettings{chain, backNum}));
        }
    }
    return highest;
}

// A row's settings are the title menu's, and its score is decimal digits
// no higher than a game with those settings can reach.
void CheckRow(const JsonModel::Record& row) {
    CheckId(row.id);
    CheckName(row.name);
    // Stays empty when the row names no settings; the score check below then falls back to the
    // widest bound.
    std::optional<GameSettings> settings;
    if (row.chain_n) {
        settings = GameSettings::ParseMenuChainAndN(*row.chain_n);
        if (!settings) {
            throw ApiJson::Error(std::string("\"") + protocol::RecordKeys::kChainN +
                                 "\" is not one of the title menu's settings");
        }
    }
    if (row.score) {
        // Worked out once, at the first row that has a score, and kept for later rows, so a long
        // ranking does not repeat the double loop.
        static const int highest = HighestMenuScore();
        // A row that names its settings is held to their own maximum, so a score possible only
        // under other settings is refused.
        const int bound = settings ? ScoreRules::MaxScore(*settings) : highest;
        if (!platform::ParseInt(*row.score, {0, bound})) {
            throw ApiJson::Error(std::string("\"") + protocol::RecordKeys::kScore +
                                 "\" is not decimal digits from 0 to " + std::to_string(bound));
        }
    }
}

// A count of rows: a whole number from 0 to the most a ranking counts;
// absent or null reads as 0.
std::uint64_t CountField(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return 0;
    }
    // The type test must come first, as it guards the get after it. A negative number is stored as
    // signed and 3.0 as floating point, so both are refused here rather than converted.
    if (!it->is_number_unsigned() ||
        it->get<std::uint64_t>() > static_cast<std::uint64_t>(protocol::Bounds::kMaxStandingRows)) {
        throw ApiJson::Error(std::string("\"") + key + "\" is not a whole number from 0 to " +
                             std::to_string(protocol::Bounds::kMaxStandingRows));
    }
    return it->get<std::uint64_t>();
}

JsonModel::Record ReadRow(const json& entry) {
    const json& object = ExpectObject(entry, "an array of objects");
    using Keys = protocol::RecordKeys;
    // The values are matched to fields by position: four texts, then the flag. Swapping two of the
    // texts would still compile but put them in the wrong fields.
    JsonModel::Record row{StringField(object, Keys::kId), StringField(object, Keys::kName),
                          StringField(object, Keys::kChainN), StringField(object, Keys::kScore),
                          BoolField(object, Keys::kVerified)};
    CheckRow(row);
    return row;
}

} // namespace

JsonModel::CheckRecord ApiJson::ParseCheckRecord(std::string_view body) {
    const json answer = Parse(body);
    const json& object = ExpectObject(answer, "an object");
    // An empty object is accepted and reads as no new record and not verified.
    return {BoolField(object, protocol::CheckRecordKeys::kIsNewRecord),
            BoolField(object, protocol::CheckRecordKeys::kVerified)};
}

JsonModel::Round ApiJson::ParseRound(std::string_view body) {
    const json answer = Parse(body);
    const json& object = ExpectObject(answer, "an object");
    using Keys = protocol::RoundKeys;
    JsonModel::Round round{StringField(object, Keys::kRoundId), StringField(object, Keys::kSeed)};
    // StringField lets a missing id through, so the requirement is made here: missing, null and
    // empty all fail.
    if (!round.round_id || round.round_id->empty()) {
        throw Error(std::string("the answer has no usable \"") + Keys::kRoundId + "\"");
    }
    // The seed stays text. Twenty is the number of digits in 18446744073709551615, the largest
    // unsigned 64-bit value; a sign, a space or a decimal point fails the digit test.
    if (!round.seed || round.seed->empty() || round.seed->size() > 20 ||
        round.seed->find_first_not_of("0123456789") != std::string::npos) {
        throw Error(std::string("the answer's \"") + Keys::kSeed + "\" is no 64-bit number");
    }
    return round;
}

JsonModel::RoundRecord ApiJson::ParseRoundRecord(std::string_view body) {
    const json answer = Parse(body);
    const json& object = ExpectObject(answer, "an object");
    using Keys = protocol::RoundRecordKeys;
    JsonModel::RoundRecord record{StringField(object, Keys::kId), StringField(object, Keys::kChainN),
                                  StringField(object, Keys::kRecord)};
    // Only the record itself is required. The id and settings may be absent, and the record's text
    // is passed on without being decoded.
    if (!record.record) {
        throw Error(std::string("the answer has no \"") + Keys::kRecord + "\"");
    }
    return record;
}

JsonModel::PlayerInfo ApiJson::ParsePlayerInfo(std::string_view body) {
    const json answer = Parse(body);
    const json& object = ExpectObject(answer, "an object");
    using Keys = protocol::PlayerInfoKeys;
    // Name comes before id here, the reverse of a ranking row. Either may be absent without an
    // error, so a caller that needs the id must check for it.
    JsonModel::PlayerInfo info{StringField(object, Keys::kName), StringField(object, Keys::kId)};
    CheckName(info.name);
    CheckId(info.id);
    return info;
}

std::vector<JsonModel::Record> ApiJson::ParseRanking(std::string_view body) {
    const json answer = Parse(body);
    if (!answer.is_array()) {
        throw Error("the answer is not an array");
    }
    // Checked before the reserve, so the size of the answer cannot ask for more than the permitted
    // number of rows.
    if (answer.size() > protocol::Bounds::kMaxRankingRows) {
        throw Error("the answer has " + std::to_string(answer.size()) + " rows, more than " +
                    std::to_string(protocol::Bounds::kMaxRankingRows));
    }
    std::vector<JsonModel::Record> records;
    records.reserve(answer.size());
    for (const json& entry : answer) {
        // One bad row throws and the whole ranking is lost; rows are not skipped. An empty array
        // gives an empty ranking.
        records.push_back(ReadRow(entry));
    }
    return records;
}

std::optional<std::string> ApiJson::ParseHandle(std::string_view body) {
    const json answer = Parse(body);
    const json& object = ExpectObject(answer, "an object");
    std::optional<std::string> handle = StringField(object, protocol::PlayerInfoKeys::kHandle);
    // Only a handle that is present is checked. Without one the result is nullopt, leaving the
    // caller to decide whether that is a failure.
    if (handle && !protocol::Bounds::IsPlayerId(*handle)) {
        throw Error(std::string("the \"") + protocol::PlayerInfoKeys::kHandle +
                    "\" is not 32 hexadecimal digits");
    }
    return handle;
}

JsonModel::Standings ApiJson::ParseStandings(std::string_view body) {
    const json answer = Parse(body);
    const json& object = ExpectObject(answer, "an object");
    using Keys = protocol::StandingsKeys;
    JsonModel::Standings standings;
    // The text fields here are checked only for type, unlike the same setting inside a row, which
    // must be one of the menu's.
    standings.chain_n = StringField(object, Keys::kChainN);
    standings.period = StringField(object, Keys::kPeriod);
    standings.since = StringField(object, Keys::kSince);
    standings.total = CountField(object, Keys::kTotal);
    // An answer without a rank reads as 0, the same as one that says 0.
    standings.rank = CountField(object, Keys::kRank);
    standings.offset = CountField(object, Keys::kOffset);
    const auto rows = object.find(Keys::kRows);
    // Missing or null rows mean an empty page, not an error; any other value that is not an array
    // throws.
    if (rows != object.end() && !rows->is_null()) {
        if (!rows->is_array()) {
            throw Error(std::string("\"") + Keys::kRows + "\" is not an array");
        }
        // A page has its own limit, apart from the one for the full ranking.
        if (rows->size() > protocol::Bounds::kMaxPageRows) {
            throw Error("the answer has " + std::to_string(rows->size()) + " rows, more than " +
                        std::to_string(protocol::Bounds::kMaxPageRows));
        }
        for (const json& entry : *rows) {
            standings.rows.push_back(ReadRow(entry));
        }
    }
    return standings;
}

JsonModel::Percentile ApiJson::ParsePercentile(std::string_view body) {
    const json answer = Parse(body);
    const json& object = ExpectObject(answer, "an object");
    using Keys = protocol::PercentileKeys;
    JsonModel::Percentile p;
    p.chain_n = StringField(object, Keys::kChainN);
    p.score = StringField(object, Keys::kScore);
    p.below = CountField(object, Keys::kBelow);
    p.total = CountField(object, Keys::kTotal);
    const std::uint64_t percentile = CountField(object, Keys::kPercentile);
    // The percentile must equal the share below, rounded down: 2 below out of 3 gives 200 / 3 =
    // 66, so 67 is refused. A total of 0 is handled apart to avoid dividing by zero, and then all
    // three must be 0, which is also how an empty object reads.
    if (p.below > p.total || percentile > 100 ||
        percentile != (p.total == 0 ? 0 : p.below * 100 / p.total)) {
        throw Error(std::string("\"") + Keys::kPercentile + "\" does not agree with \"" +
                    Keys::kBelow + "\" and \"" + Keys::kTotal + "\"");
    }
    // The cast cannot lose anything, since the value is at most 100 by now.
    p.percentile = static_cast<int>(percentile);
    return p;
}

} // namespace tileback
