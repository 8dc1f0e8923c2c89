// SPDX-License-Identifier: MIT
#include "GameRun.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tileback::testing {
namespace {

// Every scene the game ships loads with every reference resolved, and runs.
TEST(SceneData, EveryShippedSceneLoadsAndRuns) {
    // The names come from the directory itself, so a scene added there is tested without a change
    // here.
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(TILEBACK_SOURCE_DIR) + "/scenes-data")) {
        if (entry.path().extension() == ".json") {
            names.push_back(entry.path().stem().string());
        }
    }
    // Without this, a wrong or nearly empty directory would pass with few scenes or none tried.
    ASSERT_GE(names.size(), 3u);
    for (const std::string& name : names) {
        GameRun run({.scene = name});
        EXPECT_EQ(run.Engine().scenes.Current()->Name(), name);
        run.Frames(30);
        // The message after << is evaluated only when the check fails, so the error is read only
        // when there is one.
        EXPECT_FALSE(run.Engine().scenes.LastError())
            << name << ": " << *run.Engine().scenes.LastError();
    }
}

// With nothing stored the game falls back to its defaults. The queue holds one pattern for each
// step back, here 2, and each pattern has as many tiles as the chain, here 4.
TEST(SceneData, AnEmptyStorePlaysWithTwoBackAndFourTiles) {
    GameRun run({});
    ASSERT_TRUE(run.RunUntilState(GameState::Play));
    EXPECT_EQ(run.Tracer()->Chain(), 4);
    EXPECT_EQ(run.Tracer()->BackNum(), 2);
    EXPECT_EQ(run.Tracer()->patternQueue.size(), 2u);
    for (const auto& pattern : run.Tracer()->patternQueue) {
        EXPECT_EQ(pattern.size(), 4u);
    }
}

// The taps are 0.8 seconds apart, which gives each screen of the title time to change before the
// next button is pressed.
TEST(SceneData, TheTitleLeadsIntoAGameWithTheChosenSettings) {
    GameRun run({.scene = "Title"});
    run.Play("0.5 tap Start\n1.3 tap Chain5\n2.1 tap BackNum3\n");
    ASSERT_TRUE(run.RunUntil([&] { return run.Engine().scenes.Current()->Name() == "Main"; }, 4.0));
    EXPECT_EQ(Storage::Get(run.Engine(), "Chain"), "5");
    EXPECT_EQ(Storage::Get(run.Engine(), "BackNum"), "3");
}

} // namespace
} // namespace tileback::testing
