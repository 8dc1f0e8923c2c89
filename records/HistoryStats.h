#pragma once

#include "records/HistoryLines.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tileback {

// What one setting's rounds add up to (daily summaries included).
struct SettingStats {
    int chain = 4;
    int backNum = 2;
    std::int64_t rounds = 0;
    int best = 0;
    double average = 0.0;
    // Accepted touches of all touches judged; 0 without any.
    double accuracy = 0.0;
    double hintsPerRound = 0.0;
};

// One point of a setting's graph: a round's score, the best reached at that
// setting up to it, and the mean of the last few scores up to it.
struct GraphPoint {
    std::int64_t when = 0;
    int score = 0;
    int runningBest = 0;
    double movingAverage = 0.0;
};

// The figures of the statistics screen, worked out from a history: pure,
// and given the day it is today (UTC) rather than reading a clock.
class HistoryStats {
public:
    HistoryStats() = delete;

    // The rounds averaged by a graph's moving average.
    static constexpr std::size_t kAverageOver = 10;
    // The newest rounds a graph shows.
    static constexpr std::size_t kGraphRounds = 100;

    // The figures of one setting.
    static SettingStats ForSetting(const HistoryContent& history, int chain, int backNum);
    // The figures of every round whatever its setting.
    static SettingStats Overall(const HistoryContent& history);
    // The newest rounds of a setting (at most kGraphRounds), oldest first,
    // each with the running best (which counts every earlier round and
    // summary of the setting) and the moving average.
    static std::vector<GraphPoint> Graph(const HistoryContent& history, int chain, int backNum);
    // The distinct UTC days with at least one round.
    static std::int64_t DaysPlayed(const HistoryContent& history);
    // The days in a row with a round, up to today, or up to yesterday when
    // nothing was played yet today; without a today, up to the last day played.
    static std::int64_t Streak(const HistoryContent& history, std::optional<std::int64_t> today);
};

} // namespace tileback
