/*
 * Works out the statistics from single rounds and daily summaries together. Totals for one setting
 * and for all of them run through Sum, while days played and the streak both start from the set
 * that Days builds. Graph needs scores one by one, so it draws points from single rounds only and
 * takes nothing but the best from summaries.
 */
#include "records/HistoryStats.h"

#include "records/UtcTime.h"

#include <algorithm>
#include <deque>
#include <set>

namespace tileback {
namespace {

struct Sums {
    std::int64_t rounds = 0;
    int best = 0;
    double score = 0;
    double accepted = 0;
    double wrong = 0;
    double hints = 0;
};

// Totals are divided only at the end, so a summary weighs as much as its rounds: 12 rounds summing
// to 2400 and a single round of 330 average 2730 / 13 = 210.
template <class Take>
SettingStats Sum(const HistoryContent& history, Take take) {
    Sums s;
    for (const HistoryRound& r : history.rounds) {
        if (take(r.chain, r.backNum)) {
            ++s.rounds;
            s.best = std::max(s.best, r.score);
            s.score += r.score;
            s.accepted += r.accepted;
            s.wrong += r.wrong;
            s.hints += r.hints;
        }
    }
    for (const HistoryDay& d : history.days) {
        if (take(d.chain, d.backNum)) {
            s.rounds += d.rounds;
            s.best = std::max(s.best, d.best);
            s.score += static_cast<double>(d.scoreSum);
            s.accepted += static_cast<double>(d.accepted);
            s.wrong += static_cast<double>(d.wrong);
            s.hints += static_cast<double>(d.hints);
        }
    }
    SettingStats stats;
    stats.rounds = s.rounds;
    stats.best = s.best;
    if (s.rounds > 0) {
        const double n = static_cast<double>(s.rounds);
        stats.average = s.score / n;
        stats.hintsPerRound = s.hints / n;
    }
    // With 40 accepted and 2 wrong this gives 40 / 42, about 0.95. Without touches the default 0
    // stays, avoiding a division by zero.
    if (s.accepted + s.wrong > 0) {
        stats.accuracy = s.accepted / (s.accepted + s.wrong);
    }
    return stats;
}

// The set matters because one day can appear in several rounds and in a summary for each setting.
std::set<std::int64_t> Days(const HistoryContent& history) {
    std::set<std::int64_t> days;
    for (const HistoryRound& r : history.rounds) {
        days.insert(UtcTime::Day(r.when));
    }
    for (const HistoryDay& d : history.days) {
        days.insert(d.day);
    }
    return days;
}

} // namespace

SettingStats HistoryStats::ForSetting(const HistoryContent& history, int chain, int backNum) {
    SettingStats stats =
        Sum(history, [&](int c, int b) { return c == chain && b == backNum; });
    stats.chain = chain;
    stats.backNum = backNum;
    return stats;
}

// The result keeps the default chain and backNum, which describe no setting here.
SettingStats HistoryStats::Overall(const HistoryContent& history) {
    return Sum(history, [](int, int) { return true; });
}

std::vector<GraphPoint> HistoryStats::Graph(const HistoryContent& history, int chain,
                                            int backNum) {
    int best = 0;
    for (const HistoryDay& d : history.days) {
        if (d.chain == chain && d.backNum == backNum) {
            best = std::max(best, d.best);
        }
    }
    std::vector<const HistoryRound*> rounds;
    for (const HistoryRound& r : history.rounds) {
        if (r.chain == chain && r.backNum == backNum) {
            rounds.push_back(&r);
        }
    }
    // Rounds may be kept out of time order; those with equal times stay in the order they were
    // kept.
    std::stable_sort(rounds.begin(), rounds.end(),
                     [](const HistoryRound* a, const HistoryRound* b) { return a->when < b->when; });
    std::vector<GraphPoint> points;
    points.reserve(rounds.size());
    std::deque<int> window;
    double windowSum = 0;
    for (const HistoryRound* r : rounds) {
        best = std::max(best, r->score);
        window.push_back(r->score);
        windowSum += r->score;
        // For scores 10, 20 up to 110, the eleventh point drops the 10 and averages 650 / 10 = 65.
        if (window.size() > kAverageOver) {
            windowSum -= window.front();
            window.pop_front();
        }
        points.push_back({r->when, r->score, best, windowSum / static_cast<double>(window.size())});
    }
    // Trimmed only now, so the first point shown still counts older rounds in its best and
    // average.
    if (points.size() > kGraphRounds) {
        points.erase(points.begin(), points.end() - static_cast<std::ptrdiff_t>(kGraphRounds));
    }
    return points;
}

std::int64_t HistoryStats::DaysPlayed(const HistoryContent& history) {
    return static_cast<std::int64_t>(Days(history).size());
}

std::int64_t HistoryStats::Streak(const HistoryContent& history,
                                  std::optional<std::int64_t> today) {
    const std::set<std::int64_t> days = Days(history);
    if (days.empty()) {
        return 0;
    }
    std::int64_t day = today ? *today : *days.rbegin();
    // With days 10, 11 and 12 played, a today of 13 steps back to 12 and gives 3; a today of 14
    // steps back to 13, which is not in the set, and gives 0.
    if (!days.contains(day)) {
        --day;
    }
    std::int64_t streak = 0;
    while (days.contains(day)) {
        ++streak;
        --day;
    }
    return streak;
}

} // namespace tileback
