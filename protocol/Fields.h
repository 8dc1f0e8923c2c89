// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The names the game and the ranking server agree on: the form fields of the
// two POSTs, in the order the game sends them, and the keys of the three kinds
// of answer, in the order the server writes them.
namespace tileback::protocol {

// The fields of a score registration.
struct RegistForm {
    static constexpr const char* kId = "id";
    static constexpr const char* kChainAndN = "chainAndN";
    static constexpr const char* kScore = "score";
    static constexpr std::array<std::string_view, 3> kOrder{kId, kChainAndN, kScore};
    // A round the server handed out, sent after the fields above, both or
    // neither: its id, and its record (protocol/RoundRecord) in base64url
    // without padding (RFC 4648 section 5), which form encoding leaves as it is.
    static constexpr const char* kRoundId = "round_id";
    static constexpr const char* kRecord = "record";
    static constexpr std::array<std::string_view, 2> kRoundOrder{kRoundId, kRecord};
};

// The fields of a request for a round: the player's id.
struct RoundForm {
    static constexpr const char* kId = "id";
    static constexpr std::array<std::string_view, 1> kOrder{kId};
};

// The answer to a request for a round: {"round_id": string, "seed": string
// (decimal, 64 bits)}.
struct RoundKeys {
    static constexpr const char* kRoundId = "round_id";
    static constexpr const char* kSeed = "seed";
};

// The query of a request for a row's record: the id the row shows, and its chain-and-N.
struct RoundRecordQuery {
    static constexpr const char* kId = "id";
    static constexpr const char* kChainAndN = "chainAndN";
    static constexpr std::array<std::string_view, 2> kOrder{kId, kChainAndN};
};

// The answer to it: {"id", "chain_n", "record" (base64url, as sent)}.
struct RoundRecordKeys {
    static constexpr const char* kId = "id";
    static constexpr const char* kChainN = "chain_n";
    static constexpr const char* kRecord = "record";
};

// The fields of a rename.
struct UpdateNameForm {
    static constexpr const char* kId = "id";
    static constexpr const char* kName = "name";
    static constexpr std::array<std::string_view, 2> kOrder{kId, kName};
};

// The answer to a registration: {"is_new_record": bool}, and "verified": true
// after it when the server replayed the round's record (an unverified
// registration's answer is unchanged, so an older client reads either).
struct CheckRecordKeys {
    static constexpr const char* kIsNewRecord = "is_new_record";
    static constexpr const char* kVerified = "verified";
};

// The fields of a handle request, and of a ranking asked for by its player.
struct HandleForm {
    static constexpr const char* kId = "id";
    static constexpr std::array<std::string_view, 1> kOrder{kId};
};
using RankingForm = HandleForm;

// A player's identity, as answered and as the data file keeps it:
// {"name": string, "id": string}. The answers of the id creation and of a
// rename add the player's public handle after them ("handle"), which the
// data file does not keep; the handle request answers it alone.
struct PlayerInfoKeys {
    static constexpr const char* kName = "name";
    static constexpr const char* kId = "id";
    static constexpr const char* kHandle = "handle";
};

// One row of the ranking: {"id", "name", "chain_n", "score"}, all strings,
// then "verified", a bool: whether the server replayed the round. The "id"
// of a row is its player's public handle, never the player id itself: the
// id is the player's credential, and a handle renames or registers nothing.
struct RecordKeys {
    static constexpr const char* kId = "id";
    static constexpr const char* kName = "name";
    static constexpr const char* kChainN = "chain_n";
    static constexpr const char* kScore = "score";
    static constexpr const char* kVerified = "verified";
};

// A refusal that no retry of the same request can change (an unknown
// player id, a round the server will not take): this status, with the
// reason as a one-line text body. Other refusals may be the way to the
// server (a wrong base URL answers 404) or ask to come again (408, 429).
struct FinalRefusal {
    static constexpr int kStatus = 422;
    static constexpr const char* kUnknownId = "unknown player id";
};

// A public handle: the first this many hexadecimal digits (lower case) of
// the HMAC-SHA256 of the player id under the server's handle key.
struct Handle {
    static constexpr std::size_t kDigits = 32;
};

// The fields of a request for the player's own place in one setting's
// ranking; the id is the player's secret, so it travels in a POST body.
struct MyRankForm {
    static constexpr const char* kId = "id";
    static constexpr const char* kChainAndN = "chainAndN";
    static constexpr const char* kPeriod = "period";
    static constexpr std::array<std::string_view, 3> kOrder{kId, kChainAndN, kPeriod};
};

// The query fields of the two GETs of one setting's standings, each
// required, in the order the game sends them.
struct StandingQuery {
    static constexpr const char* kChainN = "chain_n";
    static constexpr const char* kPeriod = "period";
    static constexpr const char* kOffset = "offset";
    static constexpr const char* kLimit = "limit";
    static constexpr const char* kScore = "score";
    static constexpr std::array<std::string_view, 4> kPageOrder{kChainN, kPeriod, kOffset, kLimit};
    static constexpr std::array<std::string_view, 2> kPercentileOrder{kChainN, kScore};
};

// The two periods a setting's ranking is kept for: every best since the
// start, and the bests reached this week (from Monday 00:00 UTC).
struct Periods {
    static constexpr const char* kAllTime = "all";
    static constexpr const char* kWeek = "week";
};

// A page of one setting's ranking, or the rows around the player:
// {"chain_n":"5-3","period":"week","since":"2024-04-29T00:00:00Z",
//  "total":57,"rank":12,"offset":6,"rows":[Record...]}. "rows" holds
// RecordKeys objects in rank order, the first at rank offset + 1; "total"
// counts the rows of the setting and period; "since" is the Monday the week
// began (the all-time ranking has none); "rank" is the player's own (0 when
// the player has no row there), only in the answer about the player.
struct StandingsKeys {
    static constexpr const char* kChainN = "chain_n";
    static constexpr const char* kPeriod = "period";
    static constexpr const char* kSince = "since";
    static constexpr const char* kTotal = "total";
    static constexpr const char* kRank = "rank";
    static constexpr const char* kOffset = "offset";
    static constexpr const char* kRows = "rows";
};

// Where a score stands in its setting's all-time ranking:
// {"chain_n":"5-3","score":"120","below":41,"total":56,"percentile":73}:
// "below" players have a best lower than the score, of "total" with a best
// there; "percentile" is 100 * below / total rounded down (0 when none).
struct PercentileKeys {
    static constexpr const char* kChainN = "chain_n";
    static constexpr const char* kScore = "score";
    static constexpr const char* kBelow = "below";
    static constexpr const char* kTotal = "total";
    static constexpr const char* kPercentile = "percentile";
};

} // namespace tileback::protocol
