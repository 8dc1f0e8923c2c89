// SPDX-License-Identifier: MIT
#pragma once

#include "records/JsonModel.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tileback {

// Reads the ranking server's answers into the JsonModel records, leniently
// as the server's clients must: keys a record does not have are ignored, a
// missing key or JSON null leaves a string field absent and is_new_record
// false. Anything else that is not the expected shape (not JSON, invalid
// UTF-8, an array where an object belongs, a number where text belongs,
// nesting deeper than any answer has) throws ApiJson::Error, as does a value
// outside the protocol's bounds (protocol::Bounds): an id that is not 32
// hexadecimal digits, a name that is not 1 to 8 UTF-16 code units of text,
// a ranking of more than 1,000 rows, a row whose settings are not the title
// menu's or whose score is not decimal digits a game can reach with them.
class ApiJson {
public:
    // An answer body that is not of the expected shape; the message says
    // what was wrong without quoting the body.
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // One object: the answer to a score registration.
    static JsonModel::CheckRecord ParseCheckRecord(std::string_view body);
    // One object: the answer to an id creation or a rename.
    static JsonModel::PlayerInfo ParsePlayerInfo(std::string_view body);
    // An array of objects, best rank first; an empty array is an empty ranking.
    static std::vector<JsonModel::Record> ParseRanking(std::string_view body);
    // The public handle in an answer object (the id creation's, a rename's,
    // or the handle request's): nothing when it has none (an older server),
    // an Error when it is there but not 32 hexadecimal digits.
    static std::optional<std::string> ParseHandle(std::string_view body);
    // A round handed out: both keys, the seed a decimal 64-bit number.
    static JsonModel::Round ParseRound(std::string_view body);
    // A row's record: its "record" key, a string.
    static JsonModel::RoundRecord ParseRoundRecord(std::string_view body);
    // One object: a page of one setting's ranking or the rows around the
    // player, of at most 100 rows, each as a ranking's row, with counts of
    // at most protocol::Bounds::kMaxStandingRows.
    static JsonModel::Standings ParseStandings(std::string_view body);
    // One object: where a score stands; a percentile from 0 to 100 that
    // agrees with its counts.
    static JsonModel::Percentile ParsePercentile(std::string_view body);
};

} // namespace tileback
