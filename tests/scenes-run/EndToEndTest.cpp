// SPDX-License-Identifier: MIT
#include "GameRun.h"

#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "records/LocalData.h"
#include "records/PlayerHandle.h"
#include "scenes/ResultSceneUI.h"
#include "scenes/RankRecord.h"
#include "scenes/RankingGUI.h"
#include "records/ScoreRegistrations.h"
#include "support/RankingServerProcess.h"
#include "records/LocalStorage.h"
#include "records/PendingWork.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>
#include <vector>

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
    // The server answered the identity with its public handle, kept beside it:
    // the rows name the player by it, and the row below is found by it.
    ASSERT_TRUE(PlayerHandle::Of(run.Engine(), *LocalData::PlayerInfo(run.Engine())->id));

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

// A refusal no retry changes (here an id this server never gave) ends the
// series at once, with one trace event and one line on the result screen.
TEST(EndToEnd, ARegistrationRefusedForGoodEndsItsSeriesAndSaysSoOnTheResultScreen) {
    platform::testing::TempDirectory serverDir("tileback-refused-server");
    platform::testing::TempDirectory data("tileback-refused-data");
    platform::testing::RankingServerProcess server(TILEBACK_RANKING_BINARY,
                                                   serverDir.Path().string());
    {
        platform::Engine earlier;
        LocalStorage::SetDataDirectory(earlier, data.Path().string());
        LocalData::SetPlayerInfo(earlier,
                                 JsonModel::PlayerInfo{"よそ", "0123456789abcdef0123456789abcdef"});
    }
    GameRun run({.scene = "Result",
                 .sets = {{"Score", "120"}, {"Chain", "5"}, {"BackNum", "3"}},
                 .dataDir = data.Path().string(),
                 .baseUrl = server.BaseUrl()});
    ASSERT_TRUE(run.RunPacedUntil(
        [&] { return ScoreRegistrations::Instance(run.Engine()).Pending() == 0; }, 20));
    auto* screen = run.Engine().scenes.FindObjectOfType<ResultSceneUI>();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->registrationText, nullptr) << "the scene has the line";
    EXPECT_EQ(screen->registrationText->text, ResultSceneUI::kRefusedMessage);
    const auto refused = run.TraceOf("refused");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0]["status"], 422);
    EXPECT_EQ(refused[0]["what"], "registration");
    std::size_t sent = 0;
    for (auto& e : run.TraceOf("request")) {
        sent += e["path"] == "home/regist_if_new_record.json" ? 1 : 0;
    }
    EXPECT_EQ(sent, 1u) << "no retry";
    EXPECT_TRUE(PendingWork::Read(run.Engine()).registrations.empty());
    // Nothing more is sent while the screen stays.
    run.PacedWait(4.0);
    EXPECT_EQ(run.TraceOf("refused").size(), 1u);
}

// A game killed while its registration waits for a server that is down sends
// it at its next start, with the settings and score it was made with, and the
// server keeps it once.
TEST(EndToEnd, ARegistrationPendingWhenTheGameIsKilledReachesTheServerAtTheNextStart) {
    platform::testing::TempDirectory serverDir("tileback-restart-server");
    platform::testing::TempDirectory data("tileback-restart-data");
    const std::string pending = data.Path().string() + "/storage/pending";
    const std::string binary = std::string(TILEBACK_BINARY_DIR) + "/tileback";
    std::vector<std::string> args{binary,        "--headless",
                                  "--scene",     "Result",
                                  "--set",       "Score=120",
                                  "--set",       "Chain=5",
                                  "--set",       "BackNum=3",
                                  "--data-dir",  data.Path().string(),
                                  "--base-url",  "http://127.0.0.1:1/ranking____x/",
                                  "--scenes-dir", std::string(TILEBACK_SOURCE_DIR) + "/scenes-data"};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, binary.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    // The game runs until it is killed; the test waits for the file, however long.
    for (;;) {
        if (PendingWork::Content now = [&] {
                platform::Engine probe;
                LocalStorage::SetDataDirectory(probe, data.Path().string());
                return PendingWork::Read(probe);
            }();
            !now.registrations.empty()) {
            break;
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the game ended by itself";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);

    platform::testing::RankingServerProcess server(TILEBACK_RANKING_BINARY,
                                                   serverDir.Path().string());
    GameRun run({.scene = "Ranking", .dataDir = data.Path().string(), .baseUrl = server.BaseUrl()});
    ASSERT_TRUE(run.RunPacedUntil(
        [&] { return ScoreRegistrations::Instance(run.Engine()).Pending() == 0; }, 20));
    EXPECT_TRUE(PendingWork::Read(run.Engine()).registrations.empty());
    auto* gui = run.Engine().scenes.FindObjectOfType<RankingGUI>();
    ASSERT_NE(gui, nullptr);
    gui->Show();
    ASSERT_TRUE(run.RunPacedUntil(
        [&] { return !gui->rankingTableContents.empty(); }, 20));
    ASSERT_EQ(gui->rankingTableContents.size(), 1u) << "the score is on the server once";
    auto* record = gui->rankingTableContents[0]->GetComponent<RankRecord>();
    EXPECT_EQ(record->socreTextUI->text, "120");
    EXPECT_EQ(record->chainAndNUI->text, "5-3");
}

} // namespace
} // namespace tileback::testing
