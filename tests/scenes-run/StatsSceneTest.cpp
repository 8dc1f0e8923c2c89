// The statistics scene on the real scene data: reached from the title, it
// graphs a history's rounds of one setting with their running best and
// moving average, fills the table of bests and averages, and a table cell
// graphs its own setting.
#include "GameRun.h"

#include "platform/ui/Polyline.h"
#include "platform/ui/Text.h"
#include "records/RoundHistory.h"
#include "records/UtcClock.h"
#include "records/UtcTime.h"
#include "scenes/StatsSceneUI.h"

#include <gtest/gtest.h>

namespace tileback::testing {
namespace {

constexpr std::int64_t kMay1 = 1714521600;

// 50 rounds, one a day: 40 at 5·3 scoring 100 + 10 i, 10 at 4·2 scoring 900.
void SeedFifty(const std::string& dir) {
    RoundHistory history(dir + "/" + RoundHistory::kFileName);
    for (int i = 0; i < 50; ++i) {
        const bool other = i % 5 == 4;
        history.Add(HistoryRound{.when = kMay1 + i * UtcTime::kSecondsADay,
                                 .chain = other ? 4 : 5, .backNum = other ? 2 : 3,
                                 .score = other ? 900 : 100 + 10 * i, .accepted = 9,
                                 .wrong = 1, .hints = 2, .paths = 3, .clean = 2});
    }
}

std::string TextOf(GameRun& run, const std::string& name) {
    platform::GameObject* o = run.Engine().scenes.Find(name);
    return o ? o->GetComponentInChildren<platform::Text>()->text : "(none)";
}

TEST(StatsScene, TheTitlesStatsButtonOpensAGraphOfTheHistory) {
    platform::testing::TempDirectory dir("tileback-stats");
    SeedFifty(dir.Path().string());
    GameRun run({.scene = "Title", .sets = {{"Chain", "5"}, {"BackNum", "3"}},
                 .dataDir = dir.Path().string()});
    run.Engine().services.Set<UtcClock>([] { return kMay1 + 49 * UtcTime::kSecondsADay + 60; });
    run.Play("1.0 tap StatsButton\n");
    ASSERT_TRUE(run.RunUntil([&] { return run.Engine().scenes.Current()->Name() == "Stats"; }, 3.0));
    run.Frames(1);
    auto* ui = run.Engine().scenes.FindObjectOfType<StatsSceneUI>();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->Chain(), 5);
    EXPECT_EQ(ui->BackNum(), 3);

    // 40 points at 5·3, oldest first; y is the score over the graph's top (the best).
    ASSERT_EQ(ui->Points().size(), 40u);
    const auto& marks = ui->scoreLine->points;
    const auto& best = ui->bestLine->points;
    const auto& average = ui->averageLine->points;
    ASSERT_EQ(marks.size(), 40u);
    ASSERT_EQ(best.size(), 40u);
    ASSERT_EQ(average.size(), 40u);
    const float top = 100.0f + 10.0f * 48.0f; // the last round at 5·3 is i = 48
    int i = 0;
    for (std::size_t k = 0; k < 40; ++k, ++i) {
        if (i % 5 == 4) {
            ++i;
        }
        const float score = 100.0f + 10.0f * static_cast<float>(i);
        EXPECT_FLOAT_EQ(marks[k].x, static_cast<float>(k) / 39.0f);
        EXPECT_FLOAT_EQ(marks[k].y, score / top);
        EXPECT_FLOAT_EQ(best[k].y, score / top) << "scores only rise here";
        EXPECT_LE(average[k].y, marks[k].y);
    }
    EXPECT_EQ(TextOf(run, "SettingText"), "5 tiles · 3 back: 40 rounds");
    EXPECT_EQ(TextOf(run, "TopText"), "580");
    EXPECT_EQ(TextOf(run, "Cell53"), "best 580\navg 340");
    EXPECT_EQ(TextOf(run, "Cell42"), "best 900\navg 900");
    EXPECT_EQ(TextOf(run, "Cell64"), "no rounds");
    EXPECT_EQ(TextOf(run, "Summary"),
              "Accuracy 90 %   ·   2.0 hints a round\nPlayed on 50 days   ·   Streak 50 days");

    // A cell graphs its setting.
    run.Play("0 tap Cell42\n");
    run.Frames(3);
    EXPECT_EQ(ui->Chain(), 4);
    EXPECT_EQ(ui->BackNum(), 2);
    EXPECT_EQ(ui->scoreLine->points.size(), 10u);
    EXPECT_EQ(TextOf(run, "SettingText"), "4 tiles · 2 back: 10 rounds");

    // Back to the title.
    run.Play("0 tap BackButton\n");
    ASSERT_TRUE(run.RunUntil([&] { return run.Engine().scenes.Current()->Name() == "Title"; }, 3.0));
}

TEST(StatsScene, DrawsTheGraphsMarksInTheirColourAtPhoneSize) {
    platform::testing::TempDirectory dir("tileback-stats");
    SeedFifty(dir.Path().string());
    for (const auto& size : {std::pair{540, 960}, std::pair{960, 540}}) {
        SCOPED_TRACE(size.first);
        GameRun run({.scene = "Stats", .sets = {{"Chain", "5"}, {"BackNum", "3"}},
                     .dataDir = dir.Path().string(), .draw = true,
                     .width = size.first, .height = size.second});
        run.Wait(1.0);
        auto* ui = run.Engine().scenes.FindObjectOfType<StatsSceneUI>();
        const auto* rect = ui->scoreLine->Object().GetComponent<platform::RectTransform>();
        const auto corners = rect->ScreenCorners();
        float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
        for (const auto& p : corners) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        EXPECT_GE(x0, 0.0f);
        EXPECT_LE(x1, static_cast<float>(size.first));
        EXPECT_GE(x1 - x0, static_cast<float>(size.first) * 0.35f) << "the graph is no postage stamp";
        // The newest mark, at the plot's right end and top: the score colour.
        const auto shot = run.GetApp().Screenshot();
        const int px = static_cast<int>(x1) - 2;
        const int py = static_cast<int>(y0) + 2;
        const auto c = shot.At(px, py);
        EXPECT_GT(c.r, 0.8f);
        EXPECT_GT(c.g, 0.6f);
        EXPECT_LT(c.b, 0.4f);
    }
}

} // namespace
} // namespace tileback::testing
