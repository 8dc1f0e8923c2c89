#include "GameRun.h"

#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "records/LocalData.h"
#include "scenes/RankRecord.h"
#include "scenes/RankingGUI.h"
#include "records/ScoreRegistrations.h"
#include "support/RankingServerProcess.h"

#include <gtest/gtest.h>

namespace tileback::testing {
namespace {

// The whole loop against the real ranking server: a game played, its score
// registered from the result screen, then found in the ranking in yellow, and
// a rename shown in the rows.
TEST(EndToEnd, APlayedGamesScoreShowsInTheRankingInYellowAndARenameInTheRows) {
    platform::testing::TempDirectory serverDir("tileback-e2e-server");
    platform::testing::TempDirectory data("tileback-e2e-data");
    platform::testing::RankingServerProcess server(TILEBACK_RANKING_BINARY,
                                                   serverDir.Path().string());
    GameRun run({.sets = {{"Chain", "4"}, {"BackNum", "2"}},
                 .timeLimit = 6.0,
                 .autoplay = 1.0f,
                 .dataDir = data.Path().string(),
                 .baseUrl = server.BaseUrl()});
    ASSERT_TRUE(
        run.RunUntil([&] { return run.Engine().scenes.Current()->Name() == "Result"; }, 30));
    const std::string score = Storage::Get(run.Engine(), "Score").value_or("");
    ASSERT_NE(score, "0") << "the built-in player scores";
    ASSERT_TRUE(run.RunPacedUntil(
        [&] { return ScoreRegistrations::Instance(run.Engine()).Pending() == 0; }, 20));
    ASSERT_TRUE(LocalData::PlayerInfo(run.Engine())) << "the registration obtained an identity";

    run.Engine().scenes.LoadScene("Ranking");
    run.Frames(1);
    auto* gui = run.Engine().scenes.FindObjectOfType<RankingGUI>();
    ASSERT_NE(gui, nullptr);
    auto rows = [&] { return gui->rankingTableContents; };
    ASSERT_TRUE(run.RunPacedUntil([&] { return !rows().empty(); }, 10));
    ASSERT_EQ(rows().size(), 1u);
    auto* record = rows()[0]->GetComponent<RankRecord>();
    EXPECT_EQ(record->socreTextUI->text, score);
    EXPECT_EQ(record->chainAndNUI->text, "4-2");
    EXPECT_EQ(record->nameTextUI->color, RankRecord::kSelfColor);

    gui->Show();
    run.Wait(1.1);
    gui->nameInputField->SetText("");
    run.Play("0 tap NameInputField\n0.2 text 名前です\n0.3 tap NameChangeButton\n");
    ASSERT_TRUE(run.RunPacedUntil(
        [&] { return gui->messageText->text == RankingGUI::kRenamedMessage; }, 10));
    const std::string expected = LocalData::PlayerInfo(run.Engine())->name.value_or("");
    ASSERT_TRUE(run.RunPacedUntil(
        [&] {
            return !rows().empty() &&
                   rows()[0]->GetComponent<RankRecord>()->nameTextUI->text == expected;
        },
        10));
    EXPECT_EQ(expected, "名前です");
}

} // namespace
} // namespace tileback::testing
