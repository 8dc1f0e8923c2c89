// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tileback::server {

// A player as the ranking knows them.
struct PlayerRecord {
    std::string id;
    std::string name;
    friend bool operator==(const PlayerRecord&, const PlayerRecord&) = default;
};

// One row of the ranking: a player's best score for one chain-and-N, and
// whether the server replayed the round it was reached in.
struct RankingRow {
    std::string id;
    std::string name;
    std::string chainAndN;
    int score = 0;
    bool verified = false;
    friend bool operator==(const RankingRow&, const RankingRow&) = default;
};

// What the public ranking shows of the rows of rounds the server did not
// replay (a registration without a round record: an older client, or a
// round played offline). Accept: everything. Hide: kept, shown to their own
// player alone. Refuse: no new one is taken (those kept from before are
// hidden as with Hide). Flagged rows are shown to nobody until approved.
enum class Unverified { Accept, Hide, Refuse };

// How a registered score was checked: replayed by the server (verified),
// and found outside human limits (flagged: kept, shown to nobody until
// approved in review).
struct RoundCheck {
    bool verified = false;
    bool flagged = false;
    // The id a replayed round was handed out with: a registration with one
    // marks it used, and a used one registers nothing. Empty: none (a row
    // seeded or brought over).
    std::string roundId;
    // When it was handed out (ms since 1970), after which its id may be forgotten.
    std::int64_t issuedMs = 0;
    // The round's record, kept with the best it makes, under `publicId`
    // (the handle the ranking's rows show); empty: none.
    std::string record;
    std::string publicId;
};

// The ranking's first rows, with the change stamp they reflect, and the
// rows of any player that only that player sees (RankingStore::OwnHiddenRows)
// and that could stand among those first rows: scoring above the last of
// them, or any while fewer than kRows are shown.
struct RankingSnapshot {
    std::vector<RankingRow> rows;
    std::uint64_t stamp = 0;
    // Best first, ties in the order reached; the ids are the players'.
    std::vector<RankingRow> own;
    // Whether `own` holds all of them; false when there were more than kOwnRows.
    bool ownWhole = true;
};

// UsedRound: the round the registration came with was registered once already.
enum class Registration { UnknownPlayer, NotNewRecord, NewRecord, UsedRound };


// One setting's ranking in one period: every best kept for `chainAndN`
// (weekStart 0), or the bests reached in the week that began at weekStart
// (a Monday 00:00 UTC, in seconds since 1970).
struct Board {
    std::string chainAndN;
    std::int64_t weekStart = 0;
    friend bool operator==(const Board&, const Board&) = default;
};

// How many rows of a board hold one score.
struct ScoreCount {
    int score = 0;
    std::uint64_t rows = 0;
    friend bool operator==(const ScoreCount&, const ScoreCount&) = default;
};

// A player's row on a board with its neighbours: `above` and `below` in rank
// order, and how many rows with the player's score rank ahead of it
// (reached earlier). `ranked` is false when the player has no row there.
struct Standing {
    bool ranked = false;
    RankingRow own;
    std::uint64_t tiesAhead = 0;
    std::vector<RankingRow> above;
    std::vector<RankingRow> below;
};

// Where the ranking is kept: players with their names, and each player's
// best score for each chain-and-N with when it was reached. Two
// implementations (SQLite, PostgreSQL) keep the same rules, so one test suite
// runs on both. Every operation may be called from many threads at once; each
// is atomic, and a failure of the database throws StoreError. Input reaching
// a store has been checked already; statements take it only as parameters.
class RankingStore {
public:
    // The rows the ranking shows.
    static constexpr std::size_t kRows = 100;
    // The most rows a snapshot carries that players see of their own alone.
    static constexpr std::size_t kOwnRows = 1000;

    virtual ~RankingStore() = default;

    // Whether `db` names a database server (postgresql:// or postgres://).
    static bool IsServerUrl(const std::string& db);
    // Opens the store that `db` names: a postgresql:// (or postgres://) URL,
    // else the path of an SQLite file, made if missing. `connections` caps the
    // connections to a database server; `password`, when not empty, is the
    // database server's password for the URL's user.
    // `unverified` says which rows the ranking shows.
    static std::unique_ptr<RankingStore> Open(const std::string& db, std::size_t connections,
                                              const std::string& password = "",
                                              Unverified unverified = Unverified::Hide);

    // Adds a player; false when the id is taken already.
    virtual bool AddPlayer(const PlayerRecord& player) = 0;
    // Whether a player has the id `id`.
    virtual bool PlayerExists(std::string_view id) = 0;
    // Keeps `score` as the player's best for `chainAndN` when it beats the
    // best kept (strictly); a tie keeps the earlier one, so it stays ahead.
    // A verified score beats every unverified one, and an unverified score
    // never replaces a verified best: a round the server replayed is never
    // pushed out of the ranking by one it could not. With a round id, in the
    // same transaction: the id is marked used (UsedRound when it was), and
    // a replayed best is kept with its record, or drops the one kept for the
    // best it replaces when it has none.
    virtual Registration RegisterIfNewRecord(std::string_view id, std::string_view chainAndN,
                                             int score, const RoundCheck& check) = 0;
    Registration RegisterIfNewRecord(std::string_view id, std::string_view chainAndN, int score) {
        return RegisterIfNewRecord(id, chainAndN, score, RoundCheck{});
    }
    // The record kept with the best of the player shown as `publicId` for
    // `chainAndN`, while that best is not flagged; nothing else.
    virtual std::optional<std::string> RoundRecord(std::string_view publicId,
                                                   std::string_view chainAndN) = 0;
    // Forgets the used round ids handed out before `issuedMs`: those are
    // refused as expired anyway.
    virtual void ForgetRoundsBefore(std::int64_t issuedMs) = 0;
    // Renames the player, which renames every row of theirs; nothing when the
    // id is unknown.
    virtual std::optional<PlayerRecord> Rename(std::string_view id, std::string_view name) = 0;
    // The best kRows rows the public sees (see Unverified), highest score
    // first, ties in the order the scores were reached; beside them the
    // rows players see of their own that could stand among them.
    virtual RankingSnapshot Ranking() = 0;
    // The rows of player `id` that the public does not see but the player
    // does: unverified and not flagged, while the ranking hides those. Best
    // first; none under Unverified::Accept.
    virtual std::vector<RankingRow> OwnHiddenRows(std::string_view id) = 0;
    // Which rows the ranking shows.
    Unverified UnverifiedRule() const { return unverified_; }

    // Review. Every row flagged, best first (the id is the player id).
    virtual std::vector<RankingRow> FlaggedRows() = 0;
    // Unflags the player's row for `chainAndN`, so that the ranking shows
    // it; false when there is no flagged row.
    virtual bool Approve(std::string_view id, std::string_view chainAndN) = 0;
    // Removes the player's row for `chainAndN`; false when there is none.
    virtual bool Remove(std::string_view id, std::string_view chainAndN) = 0;
    // Calls `visit` with each player id until it answers true; answers
    // that id (how review finds the player behind a public handle).
    virtual std::optional<std::string>
    FindPlayer(const std::function<bool(const std::string&)>& visit) = 0;
    // A value that moves past the stamp of a snapshot once its rows (its
    // own rows too) may have changed, by a write of this process (at once)
    // or of another (within moments). Cheap: it is read for every ranking
    // request. Writes that cannot touch the first kRows rows leave it alone:
    // scores only rise and rows are never removed, so the score of row kRows
    // never falls, and a score that does not beat it never enters, nor shows
    // to its own player; a rename matters only to a player with a row that
    // reaches it.
    virtual std::uint64_t ChangeStamp() = 0;
    // The change stamp when it is known without a word with the database
    // (SQLite: read within the last millisecond, or being read by another
    // caller; PostgreSQL: while listening), so that it can be read on a
    // thread that must never wait. When it answers nothing, the caller is to
    // call ChangeStamp() (SQLite lets one caller at a time be told so).
    virtual std::optional<std::uint64_t> KnownStamp() = 0;
    // The bests of one board by score, lowest score first: the source of
    // its ranks and percentiles. A scan of the board: callers keep it.
    virtual std::vector<ScoreCount> Distribution(const Board& board) = 0;
    // The board's rows in rank order (highest score first, ties in the order
    // they were reached) among those scoring at most `atMost`: `limit` of
    // them after the first `skip`.
    virtual std::vector<RankingRow> Page(const Board& board, int atMost, std::uint64_t skip,
                                         std::size_t limit) = 0;
    // The player's row on the board and up to `each` rows on either side;
    // nothing when `id` names no player.
    virtual std::optional<Standing> Around(const Board& board, std::string_view id,
                                           std::size_t each) = 0;
    // A value that moves on whenever any best changes (all time or weekly),
    // by this process or another: a kept distribution is current while it
    // stands still. Cheap: one small read. PostgreSQL moves it for every
    // registration of a known player (its sequence is drawn before the row
    // is compared), which costs a distribution more, never a stale one.
    virtual std::uint64_t WriteStamp() = 0;

    // The start of the week (Monday 00:00 UTC) that `unixSeconds` falls in.
    static std::int64_t WeekStart(std::int64_t unixSeconds);
    // Seconds since 1970 now, from the clock the weekly bests are kept by.
    std::int64_t Now() const;
    // Replaces the clock (tests move it across a Monday); before any other
    // call, never while requests are served.
    void SetClock(std::function<std::int64_t()> clock) { clock_ = std::move(clock); }

    // Asks the database something small; throws StoreError when it cannot
    // answer (for /readyz).
    virtual void Ping() = 0;
    // What the store is, for the start line: a path, or a URL without its password.
    virtual std::string Describe() const = 0;

protected:
    explicit RankingStore(Unverified unverified) : unverified_(unverified) {}
    // The condition a row of bests (as "b") meets when the public sees it.
    std::string VisibleCondition() const {
        return unverified_ == Unverified::Accept ? "b.flagged = 0"
                                                 : "b.verified = 1 AND b.flagged = 0";
    }

private:
    Unverified unverified_;
    std::function<std::int64_t()> clock_;
};

} // namespace tileback::server
