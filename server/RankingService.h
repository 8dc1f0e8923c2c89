// SPDX-License-Identifier: MIT
#pragma once

#include "replay/RoundMeasures.h"
#include "replay/RoundScenes.h"
#include "rules/GameSettings.h"
#include "rules/ScoreRules.h"
#include "server/PlayerHandles.h"
#include "server/ReplayGate.h"
#include "server/RankingStore.h"
#include "server/RoundTickets.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tileback::server {

// What an endpoint answers: the status, the body, and for the log the
// reason of a refusal. Refusals carry their reason as a one-line text body.
struct Answer {
    int status = 200;
    std::string body;
    // A body shared with other answers (the cached ranking), in the place of `body`.
    std::shared_ptr<const std::string> shared;
    std::string contentType = "application/json";
    std::string reason;

    static Answer Refused(int status, std::string reason);
};

// Where a round's record says its player was faster or more exact than a
// hand: each limit is crossed when more than its count of the measures
// (replay/RoundMeasures.h) pass it. A crossed limit flags the round; it is
// kept, and hidden from the ranking until reviewed.
struct FlagLimits {
    // Patterns first touched sooner than this after they became the one to trace...
    double quickStartSeconds = 0.150;
    // ... more often than this.
    int quickStarts = 3;
    // Steps in which a pointer moved further than this many tiles...
    double jumpTiles = 3.0;
    // ... more often than this.
    int jumps = 2;
    // Positions exactly on a tile's centre, more than this many.
    int onCentre = 3;
    // A round registered sooner after it was handed out than it lasts, less
    // this (for a clock of the client's that runs fast, or tests that play
    // faster than real time).
    double soonSlackSeconds = 0.0;
};

// How the server hands out rounds and checks those registered with their records.
struct RoundRules {
    // The scene data rounds are replayed on: the one whose hash a record
    // must carry. Empty: no round is replayed (registrations with a record
    // are answered 503).
    std::string scenesDir;
    // The secret round ids are signed with.
    std::string key;
    // How long a round id may be registered after it was handed out.
    std::chrono::milliseconds lifetime = std::chrono::minutes(30);
    // The time limit of a ranked round: the scene's, which the score bound
    // assumes (tests play shorter rounds).
    double roundSeconds = ScoreRules::kGameSeconds;
    FlagLimits flags;
    // Replays at once (ReplayGate); 0: one a processor this process may run on.
    std::size_t replaySlots = 0;
    // The time (ms since 1970); the system clock unless a test sets one.
    std::function<std::int64_t()> now;
};

// The four endpoints' rules, apart from HTTP: what each request must hold,
// what it changes in the store and what it answers. The rendered ranking is
// kept and rendered again only after a write changed it (in any process
// sharing the store). Safe to call from many threads at once. Store failures
// pass through as StoreError.
class RankingService {
public:
    // A player id: 128 bits from the secure source as 32 lower-case hex digits.
    static constexpr std::size_t kIdBytes = 16;

    // `handles` gives each player the public handle that the ranking's rows
    // carry in the place of the id; `rounds`, how rounds are handed out and
    // replayed.
    RankingService(RankingStore& store, PlayerHandles handles, RoundRules rounds = {});

    // POST home/round.json: id. A round's seed and id, for that player.
    Answer HandOutRound(std::string_view form);
    // GET home/round_record.json?id=HANDLE&chainAndN=C-N: the record kept
    // with the best that ranking row shows.
    Answer RoundRecord(std::string_view query);
    // Why rounds are not replayed here; empty when they are.
    const std::string& ReplayProblem() const { return replayProblem_; }

    // GET home/create_player_id.json: {"name","id","handle"}.
    Answer CreatePlayerId();
    // POST home/regist_if_new_record.json: id, chainAndN, score, and
    // optionally round_id and record: then the record is replayed and its
    // score is the one kept (verified; flagged when it crosses a FlagLimit).
    // A round without a record is unverified: refused under Unverified::Refuse.
    Answer RegistIfNewRecord(std::string_view form);
    // POST home/update_player_name.json: id, name; answers {"name","id","handle"}.
    Answer UpdatePlayerName(std::string_view form);
    // POST home/player_handle.json: id; answers {"handle"}.
    Answer PlayerHandle(std::string_view form);
    // GET home/ranking.json: the JSON array, shared and never changed once made.
    std::shared_ptr<const std::string> Ranking();
    // POST home/ranking.json: id; the ranking as that player sees it, their
    // rows hidden from the public among the others (the shared one when they
    // have none).
    Answer RankingFor(std::string_view form);
    // The cached ranking when the store knows, without asking its database,
    // that it is current; else null (then Ranking() asks).
    std::shared_ptr<const std::string> CachedRanking();
    // RankingFor's answer when it needs no word with the database (the
    // cached ranking is current and holds what the player sees of their
    // own, or the form is refused); else nothing (then RankingFor asks).
    std::optional<Answer> CachedRankingFor(std::string_view form);

    // How many times the ranking was rendered, for tests of the cache.
    std::uint64_t Renders() const { return renders_.load(); }

    // Whether `id` has a player id's form.
    static bool IsPlayerId(std::string_view id);
    // The refusal of a form's id that IsPlayerId turns down.
    static constexpr const char* kBadIdRefusal = "id: expected 32 lower-case hexadecimal digits";
    // What a setting that ParseChainAndN turns down should have been.
    static constexpr const char* kBadSetting = "expected chain-N with chain 4 to 6 and N 2 to 4";
    // The settings a chain-and-N names, only among the menu's choices and
    // only in the form the game writes ("5-3", never "05-3").
    static std::optional<GameSettings> ParseChainAndN(std::string_view text);
    // A score for `settings`: decimal digits only (ten at most, leading zeros
    // included), at most what a game can reach; empty `error` when it is fine.
    static std::optional<int> ParseScore(std::string_view text, GameSettings settings,
                                         std::string& error);

    // The refusal of an id no player has (a handle in its place, say): final.
    static Answer UnknownId();
    // Whether a round measured so crosses a limit; `why` says which ones.
    static bool Flagged(const RoundMeasures& m, const FlagLimits& limits, double handedOutSeconds,
                        std::string& why);

private:
    // The answer of the id creation and of a rename.
    std::string PlayerInfo(const PlayerRecord& player) const;
    // The replay of a registration's record: the score to keep, or a refusal.
    struct Checked {
        std::optional<Answer> refusal;
        RoundCheck round;
        // Why it is flagged.
        std::string reason;
    };
    Checked CheckRound(const std::string& id, GameSettings settings, int claimed,
                       const std::string& roundId, const std::string& record);
    std::int64_t Now() const;
    // Forgets the used round ids that have expired, now and then.
    void ForgetExpired(std::int64_t now);

    RankingStore& store_;
    PlayerHandles handles_;
    RoundRules rounds_;
    RoundTickets tickets_;
    // The scene data rounds are replayed on, and its hash; none when it
    // cannot be read (replayProblem_ says why).
    std::shared_ptr<const RoundScenes> scenes_;
    ReplayGate replays_;
    std::optional<std::uint64_t> sceneHash_;
    std::string replayProblem_;
    std::atomic<std::int64_t> lastForget_{0};
    // A rendered ranking with what it was made from; never changed once made.
    struct Cache {
        std::uint64_t stamp = 0;
        std::shared_ptr<const std::string> body;
        // The rows of `body`, handles in the place of ids.
        std::vector<RankingRow> rows;
        // By player id, the rows that player alone sees that could stand
        // among `rows` (handles in the place of ids), best first; whether
        // every such row is here (else they are asked for one by one).
        std::unordered_map<std::string, std::vector<RankingRow>> own;
        bool ownWhole = true;
    };
    // The cache, made again first when the store's stamp moved past it.
    std::shared_ptr<const Cache> Current();
    // The cache when it is known current without asking the database; else null.
    std::shared_ptr<const Cache> KnownCurrent();
    // The ranking as player `id` sees it, from `cache` and `own`, the rows
    // they alone see (their handle in the place of the id).
    static Answer RankingWith(const Cache& cache, std::vector<RankingRow> own);
    // Parses the form of RankingFor: the player id, or the refusal.
    static std::optional<std::string> RankingForm(std::string_view form, Answer& refusal);

    std::mutex cacheMutex_;
    std::shared_ptr<const Cache> cached_;
    std::mutex renderMutex_;
    std::atomic<std::uint64_t> renders_{0};
};

} // namespace tileback::server
