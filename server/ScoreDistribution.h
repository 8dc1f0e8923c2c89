// SPDX-License-Identifier: MIT
#pragma once

#include "server/RankingStore.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tileback::server {

// How one board's bests spread over the scores, kept so that a rank, a
// percentile or the start of a deep page is a binary search instead of a
// count of the rows ahead. Made once from RankingStore::Distribution and
// never changed: many threads may read one at once.
class ScoreDistribution {
public:
    // The score groups group by group, lowest score first, as the store answers them.
    explicit ScoreDistribution(const std::vector<ScoreCount>& counts);

    // Rows on the board.
    std::uint64_t Total() const { return total_; }
    // Rows with a score lower than `score`.
    std::uint64_t Below(int score) const;
    // Rows with a score higher than `score`.
    std::uint64_t Above(int score) const;

    // Where the row at `offset` (0 for the first) in rank order lies: the
    // score of its group and how many rows rank above that group; nothing
    // when the board has no row there.
    struct Group {
        int score = 0;
        std::uint64_t above = 0;
    };
    std::optional<Group> At(std::uint64_t offset) const;

private:
    std::vector<int> scores_;
    // below_[i]: rows with a score lower than scores_[i]; one more entry, the total.
    std::vector<std::uint64_t> below_;
    std::uint64_t total_ = 0;
};

} // namespace tileback::server
