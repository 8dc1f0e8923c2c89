// SPDX-License-Identifier: MIT
#include "GameRun.h"

#include "platform/ui/Text.h"
#include "records/LocalData.h"
#include "records/LocalStorage.h"
#include "scenes/ResultSceneUI.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tileback::testing {
namespace {

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct ResultCase {
    const char* name;
    std::optional<std::string> storedBest; // none: a fresh install
    std::optional<std::string> score;      // none: no "Score" in the store
    std::string bestShown;
    std::string scoreShown;
    bool written;
};

class ResultScene : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultScene, ShowsTheScoreAndRaisesTheBestOnlyWhenBeaten) {
    const ResultCase& c = GetParam();
    platform::testing::TempDirectory dir("tileback-result");
    const std::string file = (dir.Path() / "storage" / "data").string();
    if (c.storedBest) {
        // Stored as an earlier run would have.
        platform::Engine earlier;
        LocalStorage::SetDataDirectory(earlier, dir.Path().string());
        LocalData::RaiseBestScore(earlier, *c.storedBest);
    }
    const std::string before = FileText(file);
    GameRun::Settings settings{.scene = "Result", .dataDir = dir.Path().string()};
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
    EXPECT_EQ(result[0]["score"], std::stoi(c.scoreShown));
    EXPECT_EQ(result[0]["best"], std::stoi(c.bestShown));
    EXPECT_EQ(result[0]["newBest"], c.written);
    const std::string after = FileText(file);
    if (c.written) {
        EXPECT_EQ(after, "\xEF\xBB\xBF{\"bestScore\":\"" + c.bestShown + "\",\"playerInfo\":null}");
    } else {
        EXPECT_EQ(after, before) << "nothing written";
    }
}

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
    EXPECT_GE(run.Time(), 0.5 - 1e-6) << "after the 0.4 s fade-out";
}

TEST(ResultSceneFlow, TheBackKeyLeadsToTheTitle) {
    GameRun run({.scene = "Result"});
    run.Play("0.6 key Escape\n");
    ASSERT_TRUE(
        run.RunUntil([&] { return run.Engine().scenes.Current()->Name() == "Title"; }, 2.0));
}

} // namespace
} // namespace tileback::testing
