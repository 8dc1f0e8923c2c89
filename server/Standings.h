// SPDX-License-Identifier: MIT
#pragma once

#include "server/PlayerHandles.h"
#include "server/RankingService.h"
#include "server/RankingStore.h"
#include "server/ScoreDistribution.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace tileback::server {

// Where a player stands: the rules of the three endpoints about one
// setting's ranking, apart from HTTP. A page of a setting's ranking (all
// time or this week), the player's own row with the rows around it, and the
// percentile of a score. Ranks, totals and percentiles come from each
// board's score distribution, which is kept and made again only once a best
// changed (in any process sharing the store) and the kept one has served
// for `staleFor` (or ten times as long as it took to make, when that is
// longer), so that a stream of registrations costs a bounded share of the
// database however many players look. The rows themselves are always read
// from the store. Safe to call from many threads at once; store failures
// pass through as StoreError.
class Standings {
public:
    struct Options {
        // How long a distribution serves after a best changed; 0 makes it
        // again at the first request after any change (tests).
        std::chrono::milliseconds staleFor{1000};
    };

    // Rows name their players by public handle (`handles`), never by id.
    Standings(RankingStore& store, PlayerHandles handles, Options options)
        : store_(store), handles_(std::move(handles)), options_(options) {}

    // GET home/ranking_of.json?chain_n=&period=&offset=&limit=
    Answer RankingOf(std::string_view query);
    // POST home/my_rank.json: id, chainAndN, period.
    Answer MyRank(std::string_view form);
    // GET home/percentile.json?chain_n=&score=
    Answer Percentile(std::string_view query);

    // How many distributions were made, for tests of the cache.
    std::uint64_t Builds() const { return builds_.load(); }

private:
    struct Kept {
        std::mutex making;
        std::mutex state;
        std::shared_ptr<const ScoreDistribution> distribution;
        std::uint64_t stamp = 0;
        std::chrono::steady_clock::time_point madeAt;
        std::chrono::steady_clock::duration took{};
    };

    // The board a period names ("all", "week"); nothing for another text.
    std::optional<Board> BoardOf(std::string chainAndN, std::string_view period);
    std::shared_ptr<const ScoreDistribution> DistributionOf(const Board& board);
    // Shared, so that a week's entry dropped at Monday midnight stays alive
    // for the requests still using it.
    std::shared_ptr<Kept> KeptFor(const Board& board);

    // The rows with their players' handles in place of their ids.
    std::vector<RankingRow> Public(std::vector<RankingRow> rows) const;

    RankingStore& store_;
    PlayerHandles handles_;
    Options options_;
    std::mutex keptMutex_;
    std::map<std::pair<std::string, std::int64_t>, std::shared_ptr<Kept>> kept_;
    std::atomic<std::uint64_t> builds_{0};
};

} // namespace tileback::server
