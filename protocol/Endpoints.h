// SPDX-License-Identifier: MIT
#pragma once

// The requests the game sends to the ranking server and the server answers:
// each endpoint's path, relative to the base URL (which ends in "/"), and its
// method. The game's API client and the server's router both read them here,
// so a path is spelled once.
namespace tileback::protocol {

struct Endpoints {
    // POST with RegistForm's fields; answers a CheckRecord object.
    static constexpr const char* kRegist = "home/regist_if_new_record.json";
    // POST with UpdateNameForm's fields; answers a PlayerInfo object.
    static constexpr const char* kUpdateName = "home/update_player_name.json";
    // GET; answers a PlayerInfo object with a new id.
    static constexpr const char* kCreateId = "home/create_player_id.json";
    // GET; answers an array of Record objects, best rank first. Also POST
    // with RankingForm's fields: the ranking as that player sees it, their
    // own rows that the public does not see included.
    static constexpr const char* kRanking = "home/ranking.json";
    // POST with HandleForm's fields; answers {"handle": string}, the
    // player's public handle, the text of the "id" of their ranking rows.
    static constexpr const char* kHandle = "home/player_handle.json";
    // POST with RoundForm's fields; answers a round (RoundKeys): its seed,
    // and the id a registration of it sends back.
    static constexpr const char* kRound = "home/round.json";
    // GET with the query RoundRecordQuery; answers the record kept with a
    // ranking row's best (RoundRecordKeys), 404 when none is kept.
    static constexpr const char* kRoundRecord = "home/round_record.json";
    // GET with the query StandingQuery::kPageOrder (chain_n, period, offset,
    // limit); answers a StandingsKeys object: one setting's rows, a page of them.
    static constexpr const char* kRankingOf = "home/ranking_of.json";
    // POST with MyRankForm's fields; answers a StandingsKeys object: the
    // player's own row in one setting with the rows around it.
    static constexpr const char* kMyRank = "home/my_rank.json";
    // GET with the query StandingQuery::kPercentileOrder (chain_n, score);
    // answers a PercentileKeys object.
    static constexpr const char* kPercentile = "home/percentile.json";
    // GET at the server's root: where a page served by the server finds its
    // base path. Absolute, outside any base URL.
    static constexpr const char* kAbout = "/tileback-ranking.json";
};

} // namespace tileback::protocol
