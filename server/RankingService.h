// SPDX-License-Identifier: MIT
#pragma once

#include "rules/GameSettings.h"
#include "server/PlayerHandles.h"
#include "server/RankingStore.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tileback::server {

// What an endpoint answers: the status, the body, and for the log the
// reason of a refusal. Refusals carry their reason as a one-line text body.
struct Answer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::string reason;

    static Answer Refused(int status, std::string reason);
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
    // carry in the place of the id.
    RankingService(RankingStore& store, PlayerHandles handles)
        : store_(store), handles_(std::move(handles)) {}

    // GET home/create_player_id.json: {"name","id","handle"}.
    Answer CreatePlayerId();
    // POST home/regist_if_new_record.json: id, chainAndN, score. A round
    // without a record is unverified: refused under Unverified::Refuse.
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

    // How many times the ranking was rendered, for tests of the cache.
    std::uint64_t Renders() const { return renders_.load(); }

    // Whether `id` has a player id's form.
    static bool IsPlayerId(std::string_view id);
    // The settings a chain-and-N names, only among the menu's choices and
    // only in the form the game writes ("5-3", never "05-3").
    static std::optional<GameSettings> ParseChainAndN(std::string_view text);
    // A score for `settings`: decimal digits only (ten at most, leading zeros
    // included), at most what a game can reach; empty `error` when it is fine.
    static std::optional<int> ParseScore(std::string_view text, GameSettings settings,
                                         std::string& error);

    // The refusal of an id no player has (a handle in its place, say): final.
    static Answer UnknownId();

private:
    // The answer of the id creation and of a rename.
    std::string PlayerInfo(const PlayerRecord& player) const;

    RankingStore& store_;
    PlayerHandles handles_;
    std::mutex cacheMutex_;
    std::uint64_t cachedStamp_ = 0;
    std::shared_ptr<const std::string> cached_;
    // The rows of cached_, handles in the place of ids.
    std::vector<RankingRow> cachedRows_;
    std::mutex renderMutex_;
    std::atomic<std::uint64_t> renders_{0};
};

} // namespace tileback::server
