// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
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

// One row of the ranking: a player's best score for one chain-and-N.
struct RankingRow {
    std::string id;
    std::string name;
    std::string chainAndN;
    int score = 0;
    friend bool operator==(const RankingRow&, const RankingRow&) = default;
};

// The ranking's first rows, with the change stamp they reflect.
struct RankingSnapshot {
    std::vector<RankingRow> rows;
    std::uint64_t stamp = 0;
};

enum class Registration { UnknownPlayer, NotNewRecord, NewRecord };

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

    virtual ~RankingStore() = default;

    // Whether `db` names a database server (postgresql:// or postgres://).
    static bool IsServerUrl(const std::string& db);
    // Opens the store that `db` names: a postgresql:// (or postgres://) URL,
    // else the path of an SQLite file, made if missing. `connections` caps the
    // connections to a database server; `password`, when not empty, is the
    // database server's password for the URL's user.
    static std::unique_ptr<RankingStore> Open(const std::string& db, std::size_t connections,
                                              const std::string& password = "");

    // Adds a player; false when the id is taken already.
    virtual bool AddPlayer(const PlayerRecord& player) = 0;
    // Keeps `score` as the player's best for `chainAndN` when it beats the
    // best kept (strictly); a tie keeps the earlier one, so it stays ahead.
    virtual Registration RegisterIfNewRecord(std::string_view id, std::string_view chainAndN,
                                             int score) = 0;
    // Renames the player, which renames every row of theirs; nothing when the
    // id is unknown.
    virtual std::optional<PlayerRecord> Rename(std::string_view id, std::string_view name) = 0;
    // The best kRows rows, highest score first, ties in the order the scores
    // were reached.
    virtual RankingSnapshot Ranking() = 0;
    // A value that moves past the stamp of a snapshot once its rows may have
    // changed, by a write of this process (at once) or of another (within
    // moments). Cheap: it is read for every ranking request. Writes that
    // cannot touch the first kRows rows leave it alone: scores only rise and
    // rows are never removed, so the score of row kRows never falls, and a
    // score that does not beat it never enters; a rename matters only to a
    // player with a row that reaches it.
    virtual std::uint64_t ChangeStamp() = 0;
    // The change stamp when it is known without a word with the database
    // (SQLite: read within the last millisecond, or being read by another
    // caller; PostgreSQL: while listening), so that it can be read on a
    // thread that must never wait. When it answers nothing, the caller is to
    // call ChangeStamp() (SQLite lets one caller at a time be told so).
    virtual std::optional<std::uint64_t> KnownStamp() = 0;
    // Asks the database something small; throws StoreError when it cannot
    // answer (for /readyz).
    virtual void Ping() = 0;
    // What the store is, for the start line: a path, or a URL without its password.
    virtual std::string Describe() const = 0;
};

} // namespace tileback::server
