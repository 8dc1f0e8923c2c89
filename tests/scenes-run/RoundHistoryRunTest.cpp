// Every round played to its end is kept in the history of the data
// directory, with the time the app's clock gave as it ended, what the
// player did, and a "round" trace event that tells the same.
#include "GameRun.h"

#include "records/RoundHistory.h"
#include "records/UtcClock.h"
#include "records/UtcTime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tileback::testing {
namespace {

constexpr std::int64_t kNoon = 1714564800; // 2024-05-01T12:00:00Z

TEST(RoundHistoryRun, AFinishedRoundIsKeptBeforeTheResultScreenWithWhatThePlayerDid) {
    GameRun run({.sets = {{"Chain", "5"}, {"BackNum", "3"}},
                 .timeLimit = 8.0,
                 .seed = 21,
                 .autoplay = 0.7f});
    run.Engine().services.Set<UtcClock>([] { return kNoon; });
    ASSERT_TRUE(run.RunUntil([&] { return run.Engine().scenes.Current()->Name() == "Result"; }, 40.0));
    run.Frames(1);
    const int score = std::stoi(*Storage::Get(run.Engine(), "Score"));

    const auto events = run.Trace();
    std::size_t roundAt = events.size(), resultAt = events.size();
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i]["type"] == "round") {
            roundAt = i;
        }
        if (events[i]["type"] == "scene" && events[i]["name"] == "Result") {
            resultAt = i;
        }
    }
    ASSERT_LT(roundAt, resultAt) << "kept before the result screen loads";
    const nlohmann::json& traced = events[roundAt];
    EXPECT_EQ(traced["when"], "2024-05-01T12:00:00Z");
    EXPECT_EQ(traced["score"], score);
    EXPECT_GT(traced["accepted"].get<int>(), 10);
    EXPECT_GT(traced["wrong"].get<int>(), 0) << "a player of skill 0.7 slips";
    EXPECT_GT(traced["paths"].get<int>(), 0);
    EXPECT_LE(traced["clean"].get<int>(), traced["paths"].get<int>());
    EXPECT_EQ(traced["registered"], false);

    // The file holds the same round, on a line of its own, apart from the data file.
    const std::filesystem::path file = run.DataDir().Path() / RoundHistory::kFileName;
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    const HistoryRead read = HistoryLines::Parse(text);
    ASSERT_EQ(read.fault, "");
    ASSERT_EQ(read.content.rounds.size(), 1u);
    const HistoryRound& kept = read.content.rounds[0];
    EXPECT_EQ(kept.when, kNoon);
    EXPECT_EQ(kept.chain, 5);
    EXPECT_EQ(kept.backNum, 3);
    EXPECT_EQ(kept.score, score);
    for (const char* field : {"accepted", "wrong", "hints", "paths", "clean"}) {
        EXPECT_NE(text.find(std::string("\"") + field + "\":" + traced[field].dump()),
                  std::string::npos)
            << field;
    }
}

TEST(RoundHistoryRun, ARoundLeftBeforeItsEndIsNotKept) {
    GameRun run({.timeLimit = 30.0, .seed = 2, .autoplay = 1.0f});
    run.Wait(5.0);
    run.Play("0 key Escape\n");
    ASSERT_TRUE(run.RunUntil([&] { return run.Engine().scenes.Current()->Name() == "Title"; }, 5.0));
    EXPECT_TRUE(run.TraceOf("round").empty());
    EXPECT_FALSE(std::filesystem::exists(run.DataDir().Path() / RoundHistory::kFileName));
}

} // namespace
} // namespace tileback::testing
