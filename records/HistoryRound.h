#pragma once

#include <cstdint>

namespace tileback {

// One finished round as the history keeps it: when it ended (UTC seconds,
// taken by the app as the round ended), its settings, its score, what the
// player did (touches the judging accepted and those it counted wrong,
// hints the board showed, paths completed and, of those, the ones completed
// without a wrong touch), and whether the online ranking took its score
// (`registered`) and confirmed it by replaying its record (`verified`).
struct HistoryRound {
    std::int64_t when = 0;
    int chain = 4;
    int backNum = 2;
    int score = 0;
    int accepted = 0;
    int wrong = 0;
    int hints = 0;
    int paths = 0;
    int clean = 0;
    bool registered = false;
    bool verified = false;

    // Whether both are the same round: the same time, settings and score.
    bool SameRound(const HistoryRound& other) const {
        return when == other.when && chain == other.chain && backNum == other.backNum &&
               score == other.score;
    }
    // The share of completed paths that had no wrong touch; 0 without paths.
    double CleanShare() const {
        return paths > 0 ? static_cast<double>(clean) / static_cast<double>(paths) : 0.0;
    }
};

} // namespace tileback
