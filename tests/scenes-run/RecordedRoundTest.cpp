// SPDX-License-Identifier: MIT
// Every round the game plays leaves a record in the data directory, which
// replays headless to the score the round ended with; a record that lies
// about its score, or was made on other scene data, is told apart.
#include "GameRun.h"

#include "protocol/RoundRecord.h"
#include "records/RoundArchive.h"
#include "platform/sim/Simulation.h"
#include "play/PlayComponents.h"
#include "play/TimeKeeper.h"
#include "replay/RoundMeasures.h"
#include "replay/RoundReplay.h"
#include "rules/GameSettings.h"
#include "replay/RoundSceneHash.h"
#include "replay/RoundScenes.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cmath>
#include <iterator>
#include <set>

namespace tileback::testing {
namespace {

const std::string kScenes = std::string(TILEBACK_SOURCE_DIR) + "/scenes-data";

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RecordedRound, AFinishedRoundIsKeptAndReplaysToItsScore) {
    GameRun run({.sets = {{"Chain", "5"}, {"BackNum", "3"}},
                 .timeLimit = 6.0,
                 .seed = 21,
                 .autoplay = 0.7f});
    ASSERT_TRUE(run.RunUntil([&] { return run.Engine().scenes.Current()->Name() == "Result"; }, 40.0));
    run.Frames(1);
    const auto records = run.TraceOf("record");
    ASSERT_EQ(records.size(), 1u);
    const int score = std::stoi(*Storage::Get(run.Engine(), "Score"));
    EXPECT_EQ(records[0]["score"], score);

    RoundArchive archive(run.DataDir().Path().string());
    ASSERT_EQ(archive.Files().size(), 1u);
    const std::string bytes = ReadFile(archive.Files().front());
    EXPECT_EQ(records[0]["bytes"], bytes.size());
    const protocol::RoundRecord record = *protocol::RoundRecord::Decode(bytes).record;
    EXPECT_EQ(record.chain, 5);
    EXPECT_EQ(record.backNum, 3);
    EXPECT_EQ(record.seed, 21u);
    EXPECT_FLOAT_EQ(record.timeLimit, 6.0f);
    EXPECT_GT(record.events.size(), 20u) << "the player's moves are in it";

    const RoundVerdict same = VerifyRound(bytes, kScenes);
    EXPECT_EQ(same.kind, RoundVerdict::Kind::Matches) << same.error;
    EXPECT_EQ(same.score, score);

    protocol::RoundRecord edited = record;
    edited.claimedScore += 500;
    const RoundVerdict lie = VerifyRound(edited.Encode(), kScenes);
    EXPECT_EQ(lie.kind, RoundVerdict::Kind::Differs);
    EXPECT_EQ(lie.score, score);

    protocol::RoundRecord elsewhere = record;
    elsewhere.sceneHash ^= 1;
    const RoundVerdict other = VerifyRound(elsewhere.Encode(), kScenes);
    EXPECT_EQ(other.kind, RoundVerdict::Kind::Malformed);
    EXPECT_NE(other.error.find("not the installed scene data"), std::string::npos) << other.error;
}

// Scene data read ahead, as the ranking server reads it at start, replays
// a record as the files on the disk do, and goes on doing so whatever
// becomes of the files after it was read.
TEST(RecordedRound, ScenesReadAheadReplayAsTheFilesDoAndNeedThemNoMore) {
    GameRun run({.timeLimit = 5.0, .seed = 13, .autoplay = 0.8f});
    ASSERT_TRUE(run.RunUntil([&] { return run.Engine().scenes.Current()->Name() == "Result"; }, 40.0));
    run.Frames(1);
    const int score = std::stoi(*Storage::Get(run.Engine(), "Score"));
    const std::optional<std::string> bytes = RoundArchive(run.DataDir().Path().string()).Latest();
    ASSERT_TRUE(bytes);
    const protocol::RoundRecord record = *protocol::RoundRecord::Decode(*bytes).record;

    const platform::testing::TempDirectory copy;
    std::filesystem::copy(kScenes, copy.Path(), std::filesystem::copy_options::recursive);
    std::string why;
    const auto scenes = RoundScenes::Read(copy.Path().string(), &why);
    ASSERT_NE(scenes, nullptr) << why;
    EXPECT_EQ(scenes->Hash(), RoundSceneHash(kScenes));
    std::filesystem::remove(copy / "Main.json");
    std::filesystem::remove_all(copy / "templates");

    EXPECT_EQ(ReplayScore(record, *scenes), score);
    const RoundVerdict verdict = VerifyRound(*bytes, *scenes);
    EXPECT_EQ(verdict.kind, RoundVerdict::Kind::Matches) << verdict.error;
    EXPECT_EQ(verdict.score, score);
    EXPECT_EQ(ReplayScore(record, kScenes), score);
    EXPECT_EQ(VerifyRound(*bytes, copy.Path().string()).kind, RoundVerdict::Kind::Malformed)
        << "the files themselves are gone";
}

// Replayed on the simulation core with a trace of its own, a round played
// with mistakes and hints leaves the same trace as the game did while it
// played it (every tile entered, pattern, score, state, effect, line, cue
// and burst, at the same frames); replayed unseen, for its score alone, it
// comes to the same score.
TEST(RecordedRound, AReplayTracesTheRoundAsTheGamePlayedIt) {
    GameRun run({.timeLimit = 8.0, .seed = 17, .autoplay = 0.6f});
    ASSERT_TRUE(run.RunUntil([&] { return run.Engine().scenes.Current()->Name() == "Result"; }, 60.0));
    run.Frames(1);
    const int score = std::stoi(*Storage::Get(run.Engine(), "Score"));
    const std::optional<std::string> bytes = RoundArchive(run.DataDir().Path().string()).Latest();
    ASSERT_TRUE(bytes);
    const protocol::RoundRecord record = *protocol::RoundRecord::Decode(*bytes).record;

    const platform::testing::TempDirectory dir;
    {
        platform::Simulation sim(record.seed, kScenes,
                                 {static_cast<float>(record.screenWidth),
                                  static_cast<float>(record.screenHeight)});
        platform::Engine& engine = sim.GetEngine();
        ASSERT_EQ(engine.trace.Open(dir / "replay.jsonl"), std::nullopt);
        RegisterRoundComponents(engine.registry);
        RoundReplayer::PrepareRound(engine, record);
        engine.scenes.LoadSceneNow("Main");
        engine.scenes.FindObjectOfType<TimeKeeper>()->timeLimit = record.timeLimit;
        engine.scenes.admitLoad = [](const std::string&) { return false; };
        RoundReplayer replayer(sim, record);
        for (std::uint32_t step = 1; step <= record.steps; ++step) {
            platform::Simulation::StepHooks hooks;
            hooks.gatherInput = [&] { replayer.Feed(step); };
            sim.Step(record.stepSeconds, hooks);
        }
        EXPECT_EQ(StoredInt(engine, GameSettings::kScoreKey, -1), score);
    }
    // From scene Main on, the events the round itself makes.
    const std::set<std::string> kinds{"enter", "pattern", "score", "state", "effect",
                                      "line",  "cue",     "burst", "store"};
    const auto roundOf = [&](const std::vector<nlohmann::json>& events, std::int64_t lastFrame) {
        std::vector<nlohmann::json> out;
        bool inMain = false;
        for (const nlohmann::json& e : events) {
            if (e["type"] == "scene") {
                inMain = e["name"] == "Main";
                continue;
            }
            if (inMain && kinds.contains(e["type"].get<std::string>()) &&
                e["frame"].get<std::int64_t>() <= lastFrame) {
                out.push_back(e);
                // A record keeps where the finger was on the board's grid, so a
                // burst stands where the grid puts it, within a pixel.
                if (e["type"] == "burst") {
                    out.back().erase("x");
                    out.back().erase("y");
                }
            }
        }
        return out;
    };
    std::vector<nlohmann::json> replayed;
    {
        std::ifstream in(dir / "replay.jsonl");
        for (std::string line; std::getline(in, line);) {
            replayed.push_back(nlohmann::json::parse(line));
        }
    }
    ASSERT_FALSE(replayed.empty());
    const std::int64_t lastFrame = replayed.back()["frame"].get<std::int64_t>();
    const std::vector<nlohmann::json> played = roundOf(run.Trace(), lastFrame);
    const std::vector<nlohmann::json> again = roundOf(replayed, lastFrame);
    EXPECT_GT(played.size(), 200u) << "a round's worth of events";
    ASSERT_EQ(again.size(), played.size());
    for (std::size_t i = 0; i < played.size(); ++i) {
        ASSERT_EQ(again[i], played[i]) << "event " << i;
    }

    EXPECT_EQ(ReplayScore(record, kScenes), score);
    const std::optional<RoundMeasures> measured = MeasureRound(record, kScenes);
    ASSERT_TRUE(measured);
    EXPECT_EQ(measured->score, score);
}

// A round reached from the title plays from a seed drawn as it begins, and
// its record replays all the same: nothing before the round decides it.
TEST(RecordedRound, ARoundStartedFromTheTitleReplaysToo) {
    GameRun run({.scene = "Title", .timeLimit = 4.0, .seed = 5, .autoplay = 0.9f});
    run.Play("1.5 tap Start\n3.5 tap Chain4\n5.5 tap BackNum2\n");
    ASSERT_TRUE(run.RunUntil([&] { return !run.TraceOf("record").empty(); }, 60.0));
    RoundArchive archive(run.DataDir().Path().string());
    const auto latest = archive.Latest();
    ASSERT_TRUE(latest);
    const protocol::RoundRecord record = *protocol::RoundRecord::Decode(*latest).record;
    EXPECT_NE(record.seed, 5u) << "a seed of the round's own";
    EXPECT_GT(record.startTime, 5.0);
    const RoundVerdict verdict = VerifyRound(*latest, kScenes);
    EXPECT_EQ(verdict.kind, RoundVerdict::Kind::Matches) << verdict.error;
}

// Leaving a round before its end keeps no record of it.
TEST(RecordedRound, AnAbandonedRoundKeepsNoRecord) {
    GameRun run({.timeLimit = 30.0, .seed = 2, .autoplay = 1.0f});
    run.Wait(6.0);
    platform::InputEvent down;
    down.kind = platform::InputEvent::Kind::KeyDown;
    down.text = "Escape";
    run.GetApp().Push(down);
    ASSERT_TRUE(run.RunUntil([&] { return run.Engine().scenes.Current()->Name() == "Title"; }, 10.0));
    run.Wait(1.0);
    EXPECT_TRUE(run.TraceOf("record").empty());
    EXPECT_TRUE(RoundArchive(run.DataDir().Path().string()).Files().empty());
}

// The result screen's Watch plays the round just played back, drawn in
// place of the result screen, to the same score; then the result screen is
// there again as it was.
TEST(RecordedRound, WatchPlaysTheRoundJustPlayedBackAndReturnsToTheResult) {
    GameRun run({.timeLimit = 4.0, .seed = 8, .autoplay = 0.8f, .draw = true});
    ASSERT_TRUE(run.RunUntil([&] { return run.Engine().scenes.Current()->Name() == "Result"; }, 40.0));
    run.Wait(1.0);
    const int score = std::stoi(*Storage::Get(run.Engine(), "Score"));
    auto* watch = run.Engine().scenes.Find("WatchButton");
    ASSERT_NE(watch, nullptr);
    EXPECT_TRUE(watch->ActiveInHierarchy());
    const platform::Picture result = run.GetApp().Screenshot();

    run.Play("0 tap WatchButton\n");
    ASSERT_TRUE(run.RunUntil([&] { return run.GetApp().Watching(); }, 2.0));
    EXPECT_EQ(run.GetApp().ShownEngine().scenes.Current()->Name(), "Main");
    // Halfway through, the board is drawn where the result card was.
    ASSERT_TRUE(run.RunUntil(
        [&] {
            auto* c = run.GetApp().ShownEngine().scenes.FindObjectOfType<GameController>();
            return c && c->gameState == GameState::Play;
        },
        20.0));
    const platform::Picture watching = run.GetApp().Screenshot();
    int differing = 0;
    for (int y = 0; y < result.height; y += 8) {
        for (int x = 0; x < result.width; x += 8) {
            const platform::Color a = result.At(x, y);
            const platform::Color b = watching.At(x, y);
            differing += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.1f;
        }
    }
    EXPECT_GT(differing, result.width * result.height / 64 / 10) << "the replay is what is shown";

    ASSERT_TRUE(run.RunUntil([&] { return !run.GetApp().Watching(); }, 30.0));
    const auto watched = run.TraceOf("watched");
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0]["score"], score);
    EXPECT_EQ(watched[0]["ended"], true);
    EXPECT_EQ(run.Engine().scenes.Current()->Name(), "Result");
    EXPECT_EQ(run.TraceOf("record").size(), 1u) << "watching records nothing";
}

} // namespace
} // namespace tileback::testing
