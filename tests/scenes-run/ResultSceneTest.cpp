// SPDX-License-Identifier: MIT
#include "GameRun.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "records/LocalData.h"
#include "records/LocalStorage.h"
#include "scenes/ResultSceneUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tileback::testing {
namespace {

// Reads the bytes as they are, so a byte order mark counts in a comparison. A file that does not
// exist gives an empty string, which lets a fresh install be compared before and after like any
// other case.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One start of the Result scene: what the store holds beforehand, and what the screen, the trace
// and the file must show afterwards.
struct ResultCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::optional<std::string> storedBest; // none: a fresh install
    std::optional<std::string> score;      // none: no "Score" in the store
    std::string bestShown;
    std::string scoreShown;
    // Stands for both signs of a new best: the badge is shown and the file is rewritten.
    bool written;
};

class ResultScene : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultScene, ShowsTheScoreAndRaisesTheBestOnlyWhenBeaten) {
    const ResultCase& c = GetParam();
    platform::testing::TempDirectory dir("tileback-result");
    const std::string file = (dir.Path() / "storage" / "data").string();
    // The earlier run's engine ends with this block, before the file is read below and before the
    // game under test opens it.
    if (c.storedBest) {
        // Stored as an earlier run would have.
        platform::Engine earlier;
        LocalStorage::SetDataDirectory(earlier, dir.Path().string());
        LocalData::RaiseBestScore(earlier, *c.storedBest);
    }
    // Has to be read before the game starts, since the Result scene may write a new best as it
    // opens.
    const std::string before = FileText(file);
    GameRun::Settings settings{.scene = "Result", .dataDir = dir.Path().string()};
    // Without a score the setting is left out altogether, which is not the same as storing an
    // empty one or 0.
    if (c.score) {
        settings.sets = {{"Score", *c.score}};
    }
    GameRun run(settings);
    run.Frames(1);
    auto* ui = run.Engine().scenes.FindObjectOfType<ResultSceneUI>();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->bestText->text, "Best: " + c.bestShown);
    EXPECT_EQ(ui->scoreText->text, "Score: " + c.scoreShown);
    EXPECT_EQ(ui->newBestBadge->ActiveSelf(), c.written);
    // The trace tells the same, for a run watched from outside (a browser's page).
    const auto result = run.TraceOf("result");
    ASSERT_EQ(result.size(), 1u);
    // The trace holds numbers where the screen has text, so the expected strings are converted.
    EXPECT_EQ(result[0]["score"], std::stoi(c.scoreShown));
    EXPECT_EQ(result[0]["best"], std::stoi(c.bestShown));
    EXPECT_EQ(result[0]["newBest"], c.written);
    const std::string after = FileText(file);
    if (c.written) {
        // Compares the whole file: byte order mark, the best as a string, and a null player, as no
        // identity was stored. FirstGame gives a bestScore of "120".
        EXPECT_EQ(after, "\xEF\xBB\xBF{\"bestScore\":\"" + c.bestShown + "\",\"playerInfo\":null}");
    } else {
        EXPECT_EQ(after, before) << "nothing written";
    }
}

// NumericNotTextual has 95 beaten by 120, though as text "95" sorts after "120". Equal, and 0 on a
// fresh install, show that a best must be exceeded, not just reached. A stored best that is no
// number gives way to 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResultScene,
    ::testing::Values(ResultCase{"FirstGame", std::nullopt, "120", "120", "120", true},
                      ResultCase{"ZeroOnAFreshInstall", std::nullopt, "0", "0", "0", false},
                      ResultCase{"NumericNotTextual", "95", "120", "120", "120", true},
                      ResultCase{"Lower", "120", "95", "120", "95", false},
                      ResultCase{"Equal", "120", "120", "120", "120", false},
                      ResultCase{"NoScoreStored", std::nullopt, std::nullopt, "0", "0", false},
                      ResultCase{"DamagedBest", "abc", "7", "7", "7", true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ResultSceneFlow, TheReturnButtonDuringTheFadeInStillLeadsToTheTitle) {
    GameRun run({.scene = "Result", .sets = {{"Score", "10"}}});
    run.Play("0.1 tap ReturnButton\n");
    ASSERT_TRUE(
        run.RunUntil([&] { return run.Engine().scenes.Current()->Name() == "Title"; }, 1.5));
    // The tap comes at 0.1 s and the fade takes 0.4 s, so the title cannot be there before 0.5 s.
    EXPECT_GE(run.Time(), 0.5 - 1e-6) << "after the 0.4 s fade-out";
}

TEST(ResultSceneFlow, TheBackKeyLeadsToTheTitle) {
    GameRun run({.scene = "Result"});
    run.Play("0.6 key Escape\n");
    ASSERT_TRUE(
        run.RunUntil([&] { return run.Engine().scenes.Current()->Name() == "Title"; }, 2.0));
}

struct PlayAgainCase {
    const char* chain;
    const char* backNum;
};

class PlayAgain : public ::testing::TestWithParam<PlayAgainCase> {};

// Goes from the tap through the fade into the Main scene, then checks that the round took its
// settings from the store and really starts.
TEST_P(PlayAgain, OneTapStartsARoundOfTheSameSettings) {
    const PlayAgainCase& c = GetParam();
    GameRun run({.scene = "Result",
                 .sets = {{"Chain", c.chain}, {"BackNum", c.backNum}, {"Score", "42"}}});
    run.Play("0.5 tap PlayAgainButton\n");
    ASSERT_TRUE(run.RunUntil([&] { return run.Engine().scenes.Current()->Name() == "Main"; }, 2.0));
    // 0.5 s for the tap and 0.4 s for the fade make 0.9 s.
    EXPECT_GE(run.Time(), 0.9 - 1e-6) << "after the 0.4 s fade-out";
    run.Frames(1);
    ASSERT_NE(run.Tracer(), nullptr);
    EXPECT_EQ(run.Tracer()->Chain(), std::stoi(c.chain));
    EXPECT_EQ(run.Tracer()->BackNum(), std::stoi(c.backNum));
    // The queue holds as many patterns as the player has to think back: 2 for a BackNum of "2".
    EXPECT_EQ(run.Tracer()->patternQueue.size(), static_cast<std::size_t>(std::stoi(c.backNum)));
    // The round goes on as any other: its opening run, then play.
    ASSERT_TRUE(run.RunUntilState(GameState::Play));
}

INSTANTIATE_TEST_SUITE_P(Settings, PlayAgain,
                         ::testing::Values(PlayAgainCase{"4", "2"}, PlayAgainCase{"5", "3"},
                                           PlayAgainCase{"6", "4"}),
                         [](const auto& param) {
                             // Chain 4 with BackNum 2 gives the name 4_2.
                             return std::string(param.param.chain) + "_" + param.param.backNum;
                         });

TEST(ResultSceneLayout, PlayAgainStandsBesideTheReturnButtonWithinTheScreen) {
    GameRun run({.scene = "Result"});
    run.Frames(1);
    // Lays the canvases out at the current screen size, so that the corners read below are where
    // the buttons really stand.
    platform::LayoutCanvases(run.Engine());
    auto corners = [&](const char* name) {
        auto* rect = run.Engine().scenes.Find(name)->GetComponent<platform::RectTransform>();
        return rect->ScreenCorners();
    };
    const auto again = corners("PlayAgainButton");
    const auto back = corners("ReturnButton");
    // Takes the extreme of all four corners, so the order in which ScreenCorners lists them does
    // not matter.
    auto minX = [](const auto& c) { return std::min({c[0].x, c[1].x, c[2].x, c[3].x}); };
    auto maxX = [](const auto& c) { return std::max({c[0].x, c[1].x, c[2].x, c[3].x}); };
    auto minY = [](const auto& c) { return std::min({c[0].y, c[1].y, c[2].y, c[3].y}); };
    EXPECT_LT(maxX(again), minX(back)) << "side by side, apart";
    EXPECT_NEAR(minY(again), minY(back), 0.5f) << "on one row";
    // Play Again is known to be the left one by now, so its left edge and the return button's
    // right edge are enough to keep both within the screen's width.
    EXPECT_GE(minX(again), 0.0f);
    EXPECT_LE(maxX(back), run.Engine().screenSize.x);
}

} // namespace
} // namespace tileback::testing
