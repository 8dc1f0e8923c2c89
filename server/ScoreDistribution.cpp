// SPDX-License-Identifier: MIT
#include "server/ScoreDistribution.h"

#include <algorithm>

namespace tileback::server {

// Turns score groups into running totals that binary searches can answer from. Groups of 3 rows at
// 10 and 2 rows at 20 give below_ = {0, 3, 5}. The counts must come in rising score order, one
// entry a score, or the searches fail.
ScoreDistribution::ScoreDistribution(const std::vector<ScoreCount>& counts) {
    scores_.reserve(counts.size());
    below_.reserve(counts.size() + 1);
    for (const ScoreCount& c : counts) {
        scores_.push_back(c.score);
        below_.push_back(total_);
        total_ += c.rows;
    }
    below_.push_back(total_);
}

std::uint64_t ScoreDistribution::Below(int score) const {
    const auto at = std::lower_bound(scores_.begin(), scores_.end(), score);
    // A score above all groups lands on the extra last entry, the total.
    return below_[static_cast<std::size_t>(at - scores_.begin())];
}

std::uint64_t ScoreDistribution::Above(int score) const {
    const auto at = std::upper_bound(scores_.begin(), scores_.end(), score);
    return total_ - below_[static_cast<std::size_t>(at - scores_.begin())];
}

std::optional<ScoreDistribution::Group> ScoreDistribution::At(std::uint64_t offset) const {
    if (offset >= total_) {
        return std::nullopt;
    }
    // Counted from the bottom, the row is number total_ - offset: its group
    // i is the one with below_[i] < total_ - offset <= below_[i + 1].
    const std::uint64_t notAbove = total_ - offset;
    // With those groups, offset 1 is row 4 from the bottom; the first entry of at least 4 is
    // below_[2], so the group is 1: score 20, none above.
    const auto end = std::lower_bound(below_.begin() + 1, below_.end(), notAbove);
    const auto group = static_cast<std::size_t>(end - below_.begin()) - 1;
    return Group{scores_[group], total_ - below_[group + 1]};
}

} // namespace tileback::server
