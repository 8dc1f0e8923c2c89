// SPDX-License-Identifier: MIT
// A round from the title's Start to the ranking against the real ranking
// server: the round the server hands out is played from its seed, registered
// with its record and replayed there, and its row's Watch plays the server's
// copy back in the game.

#include "GameRun.h"

#include "platform/ui/Text.h"
#include "records/HandedRounds.h"
#include "records/RoundHistory.h"
#include "records/ScoreRegistrations.h"
#include "scenes/RankRecord.h"
#include "scenes/RankingGUI.h"
#include "support/RankingServerProcess.h"

#include <gtest/gtest.h>

namespace tileback::testing {
namespace {

// The ranking fetches answered so far.
std::size_t RankingFetches(GameRun& run) {
    std::size_t n = 0;
    for (const auto& e : run.TraceOf("outcome")) {
        n += e.value("path", "") == "home/ranking.json" ? 1 : 0;
    }
    return n;
}

// Shows the ranking panel and waits for the fetch that showing it sends (it
// builds the rows anew) and for the panel's slide, so a tap finds the rows
// that stay.
void ShowPanel(GameRun& run, RankingGUI& gui) {
    const std::size_t before = RankingFetches(run);
    gui.Show();
    ASSERT_TRUE(run.RunPacedUntil([&] { return RankingFetches(run) > before; }, 10));
    run.Wait(1.1);
}

TEST(VerifiedRound, AHandedOutRoundIsPlayedReplayedByTheServerAndWatchedFromItsRow) {
    platform::testing::TempDirectory serverDir("tileback-verified-server");
    platform::testing::TempDirectory data("tileback-verified-data");
    // The built-in player aims at tiles' centres, and a headless run plays
    // faster than the clock: limits that leave its round unflagged.
    platform::testing::RankingServerProcess server(
        TILEBACK_RANKING_BINARY, serverDir.Path().string(),
        {"--flag-on-centre", "1000000", "--flag-soon-slack", "86400"});
    // A ranked round: the scene's own 60 s.
    GameRun run({.scene = "Title",
                 .autoplay = 1.0f,
                 .dataDir = data.Path().string(),
                 .baseUrl = server.BaseUrl()});
    run.Play("0.5 tap Start\n");
    // The round is asked for at Start: the test waits for its answer before
    // choosing, as a player's choosing takes longer than the answer.
    ASSERT_TRUE(run.RunPacedUntil([&] { return HandedRounds::Answered(run.Engine()); }, 20));
    const auto handed = run.TraceOf("roundHandedOut");
    ASSERT_EQ(handed.size(), 1u);
    run.Play("0.5 tap Chain4\n1.3 tap BackNum2\n");
    ASSERT_TRUE(
        run.RunUntil([&] { return run.Engine().scenes.Current()->Name() == "Result"; }, 120));
    const auto seeds = run.TraceOf("roundSeed");
    ASSERT_EQ(seeds.size(), 1u);
    EXPECT_EQ(seeds[0]["handedOut"], true);
    const std::string score = Storage::Get(run.Engine(), "Score").value_or("");
    ASSERT_NE(score, "0");
    ASSERT_TRUE(run.RunPacedUntil(
        [&] { return ScoreRegistrations::Instance(run.Engine()).Pending() == 0; }, 20));
    EXPECT_TRUE(run.TraceOf("refused").empty());
    // The round history keeps that the ranking replayed it.
    const HistoryRound* kept = RoundHistory::Of(run.Engine()).LastAdded();
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->registered);
    EXPECT_TRUE(kept->verified);
    ASSERT_FALSE(RoundHistory::Of(run.Engine()).Content().rounds.empty());
    EXPECT_TRUE(RoundHistory::Of(run.Engine()).Content().rounds.back().verified);

    run.Engine().scenes.LoadScene("Ranking");
    run.Frames(1);
    auto* gui = run.Engine().scenes.FindObjectOfType<RankingGUI>();
    ASSERT_NE(gui, nullptr);
    ASSERT_TRUE(run.RunPacedUntil([&] { return !gui->rankingTableContents.empty(); }, 10));
    ASSERT_EQ(gui->rankingTableContents.size(), 1u);
    auto* row = gui->rankingTableContents[0]->GetComponent<RankRecord>();
    EXPECT_EQ(row->socreTextUI->text, score);
    ASSERT_NE(row->watchTextUI, nullptr);
    EXPECT_EQ(row->watchTextUI->text, "Watch");

    ShowPanel(run, *gui);
    run.Play("0 tap Watch\n");
    ASSERT_TRUE(run.RunPacedUntil([&] { return run.GetApp().Watching(); }, 10));
    const auto watch = run.TraceOf("watch");
    ASSERT_EQ(watch.size(), 1u);
    EXPECT_EQ(std::to_string(watch[0]["seed"].get<std::uint64_t>()), handed[0]["seed"]);
    EXPECT_EQ(std::to_string(watch[0]["claimed"].get<int>()), score);
    // Played back to its end, to the score the server kept.
    ASSERT_TRUE(run.RunUntil([&] { return !run.GetApp().Watching(); }, 120));
    const auto watched = run.TraceOf("watched");
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(std::to_string(watched[0]["score"].get<int>()), score);
    EXPECT_EQ(run.Engine().scenes.Current()->Name(), "Ranking");
}

// A row whose best was registered without a record says so on its Watch.
TEST(VerifiedRound, ARowWithoutARecordSaysNoReplay) {
    platform::testing::TempDirectory serverDir("tileback-unverified-server");
    platform::testing::RankingServerProcess server(TILEBACK_RANKING_BINARY,
                                                   serverDir.Path().string());
    // Scene "Main" first: no Start was pressed, so no round was handed out.
    GameRun run({.sets = {{"Chain", "4"}, {"BackNum", "2"}},
                 .timeLimit = 4.0,
                 .autoplay = 1.0f,
                 .baseUrl = server.BaseUrl()});
    ASSERT_TRUE(
        run.RunUntil([&] { return run.Engine().scenes.Current()->Name() == "Result"; }, 30));
    ASSERT_TRUE(run.RunPacedUntil(
        [&] { return ScoreRegistrations::Instance(run.Engine()).Pending() == 0; }, 20));
    run.Engine().scenes.LoadScene("Ranking");
    run.Frames(1);
    auto* gui = run.Engine().scenes.FindObjectOfType<RankingGUI>();
    ASSERT_TRUE(run.RunPacedUntil([&] { return !gui->rankingTableContents.empty(); }, 10));
    ShowPanel(run, *gui);
    auto* row = gui->rankingTableContents.at(0)->GetComponent<RankRecord>();
    run.Play("0 tap Watch\n");
    ASSERT_TRUE(run.RunPacedUntil(
        [&] { return row->watchTextUI->text == RankRecord::kNoReplayText; }, 10));
    EXPECT_FALSE(run.GetApp().Watching());
}

} // namespace
} // namespace tileback::testing
