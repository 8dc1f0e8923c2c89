/*
 * Checks the figures drawn from a play history and the advice on which setting to try next. A
 * history holds single rounds and day summaries that stand for several rounds, so totals, best
 * score and days played must take in both, while graph points come from single rounds alone. Most
 * tests build rounds through one helper, and the expected numbers depend on its default counts.
 */
#include "records/HistoryStats.h"
#include "records/NextStep.h"

#include "records/UtcTime.h"

#include <gtest/gtest.h>

namespace tileback {
namespace {

constexpr std::int64_t kDay = UtcTime::kSecondsADay;
constexpr std::int64_t kMay1 = 1714521600;

// Each round has 30 accepted touches, 10 wrong and 2 hints, which the accuracy and hint sums below
// rely on.
HistoryRound Round(std::int64_t when, int score, int chain = 5, int backNum = 3, int paths = 10,
                   int clean = 10) {
    return HistoryRound{.when = when, .chain = chain, .backNum = backNum, .score = score,
                        .accepted = 30, .wrong = 10, .hints = 2, .paths = paths, .clean = clean};
}

TEST(HistoryStats, SumsASettingsRoundsAndSummaries) {
    HistoryContent h;
    h.days = {HistoryDay{.day = UtcTime::Day(kMay1), .chain = 5, .backNum = 3, .rounds = 2,
                         .best = 400, .scoreSum = 600, .accepted = 60, .wrong = 0, .hints = 0}};
    h.rounds = {Round(kMay1 + kDay, 100), Round(kMay1 + kDay, 200), Round(kMay1, 999, 4, 2)};
    // The summary adds 2 rounds and 600 points to two rounds worth 300, giving 900 over 4.
    // Accuracy is accepted over all touches: 60 + 30 + 30 = 120, with 20 wrong. The 999 belongs to
    // another setting and may show only in the overall best.
    const SettingStats s = HistoryStats::ForSetting(h, 5, 3);
    EXPECT_EQ(s.rounds, 4);
    EXPECT_EQ(s.best, 400);
    EXPECT_DOUBLE_EQ(s.average, 900.0 / 4);
    EXPECT_DOUBLE_EQ(s.accuracy, 120.0 / 140);
    EXPECT_DOUBLE_EQ(s.hintsPerRound, 1.0);
    EXPECT_EQ(HistoryStats::ForSetting(h, 6, 4).rounds, 0);
    EXPECT_EQ(HistoryStats::Overall(h).best, 999);
}

TEST(HistoryStats, GraphsTheNewestRoundsWithRunningBestAndMovingAverage) {
    HistoryContent h;
    h.days = {HistoryDay{.day = 0, .chain = 5, .backNum = 3, .rounds = 1, .best = 150}};
    const int scores[] = {100, 200, 50, 300};
    for (int i = 0; i < 4; ++i) {
        h.rounds.push_back(Round(kMay1 + i, scores[i]));
        h.rounds.push_back(Round(kMay1 + i, 9999, 4, 2));
    }
    const auto points = HistoryStats::Graph(h, 5, 3);
    ASSERT_EQ(points.size(), 4u);
    // The summary's 150 starts the running best, so the first round's 100 does not lower it, yet
    // the averages leave the summary out: the second is (100 + 200) / 2.
    const int bests[] = {150, 200, 200, 300};
    const double averages[] = {100, 150, 350.0 / 3, 162.5};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(points[i].score, scores[i]);
        EXPECT_EQ(points[i].runningBest, bests[i]);
        EXPECT_DOUBLE_EQ(points[i].movingAverage, averages[i]);
    }
    HistoryContent many;
    for (int i = 0; i < 130; ++i) {
        many.rounds.push_back(Round(kMay1 + i, i));
    }
    const auto last = HistoryStats::Graph(many, 5, 3);
    ASSERT_EQ(last.size(), HistoryStats::kGraphRounds);
    // Scores equal their index, so a first score of 30 means the oldest 30 of 130 rounds were cut.
    // The average 124.5 is the mean of 120 to 129, a window of ten rounds.
    EXPECT_EQ(last.front().score, 30);
    EXPECT_EQ(last.back().runningBest, 129);
    EXPECT_DOUBLE_EQ(last.back().movingAverage, 124.5);
}

TEST(HistoryStats, CountsDaysPlayedAndTheStreakUpToToday) {
    HistoryContent h;
    h.days = {HistoryDay{.day = UtcTime::Day(kMay1) - 1, .rounds = 1}};
    // Days are offsets from 1 May. Day 1 appears twice but counts once, and the summary adds the
    // day before, making six.
    for (int d : {0, 1, 1, 2, 5, 6}) {
        h.rounds.push_back(Round(kMay1 + d * kDay + 3600, 1));
    }
    EXPECT_EQ(HistoryStats::DaysPlayed(h), 6);
    const std::int64_t may1 = UtcTime::Day(kMay1);
    const std::vector<std::pair<std::optional<std::int64_t>, std::int64_t>> cases = {
        {may1 + 6, 2}, {may1 + 7, 2}, {may1 + 8, 0}, {may1 + 2, 4}, {std::nullopt, 2}};
    for (const auto& [today, streak] : cases) {
        EXPECT_EQ(HistoryStats::Streak(h, today), streak) << today.value_or(-1);
    }
    EXPECT_EQ(HistoryStats::Streak(HistoryContent{}, may1), 0);
}

TEST(NextStep, SuggestsAStepAfterThreeRoundsAtOneSetting) {
    struct Case {
        const char* what;
        std::vector<HistoryRound> rounds;
        std::optional<GameSettings> next;
        bool harder = true;
    };
    auto at = [](int chain, int backNum, int clean, int paths = 20) {
        // All rounds share one time, so their place in the list alone tells which are newest.
        return Round(kMay1, 1, chain, backNum, paths, clean);
    };
    // Each of the newest three rounds is judged by itself: 17 of 20 clean paths is exactly 85 %
    // and strong, while a single 16 blocks the step although the three together reach 56 of 60.
    // Weak means under half, and a round with no paths counts as weak. The back number moves
    // first, and the chain changes only once that is at its limit.
    const std::vector<Case> cases = {
        {"three strong: one more back", {at(5, 3, 17), at(5, 3, 18), at(5, 3, 20)}, GameSettings{5, 4}},
        {"strong at back 4: one more tile", {at(4, 4, 20), at(4, 4, 20), at(4, 4, 20)}, GameSettings{5, 4}},
        {"strong at the hardest: nothing", {at(6, 4, 20), at(6, 4, 20), at(6, 4, 20)}, std::nullopt},
        {"one short of 85 %", {at(5, 3, 20), at(5, 3, 16), at(5, 3, 20)}, std::nullopt},
        {"only two rounds", {at(5, 3, 20), at(5, 3, 20)}, std::nullopt},
        {"a round at another setting among them", {at(5, 3, 20), at(5, 2, 20), at(5, 3, 20)}, std::nullopt},
        {"strong after an older weak one", {at(5, 3, 0), at(5, 3, 20), at(5, 3, 20), at(5, 3, 20)}, GameSettings{5, 4}},
        {"three weak: one back less", {at(5, 3, 9), at(5, 3, 0), at(5, 3, 0, 0)}, GameSettings{5, 2}, false},
        {"weak at back 2: one tile less", {at(6, 2, 1), at(6, 2, 1), at(6, 2, 1)}, GameSettings{5, 2}, false},
        {"weak at the easiest: nothing", {at(4, 2, 1), at(4, 2, 1), at(4, 2, 1)}, std::nullopt},
        {"exactly half is not weak", {at(5, 3, 10), at(5, 3, 0), at(5, 3, 0)}, std::nullopt},
        {"outside the menu: nothing", {at(3, 1, 20), at(3, 1, 20), at(3, 1, 20)}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HistoryContent h;
        h.rounds = c.rounds;
        const auto s = NextStep::Suggest(h);
        // Stopping here on a mismatch guarantees that the expected setting exists when it is
        // dereferenced below.
        ASSERT_EQ(s.has_value(), c.next.has_value());
        if (s) {
            EXPECT_EQ(s->settings, *c.next);
            EXPECT_EQ(s->harder, c.harder);
        }
    }
}

} // namespace
} // namespace tileback
