// SPDX-License-Identifier: MIT
#include "GameRun.h"

#include <gtest/gtest.h>

namespace tileback::testing {
namespace {

// The tile is tapped before the return button because that button leaves for the title, where
// there are no tiles left to enter. Exactly one "enter" event shows that the tap landed on the
// named tile and brushed no neighbour.
TEST(Tap, PressesTheCentreOfAButtonOrOfAWorldHitArea) {
    GameRun run({.sets = {{"Chain", "4"}}});
    ASSERT_TRUE(run.RunUntilState(GameState::Play));
    const int first = run.Front()[0];
    const std::string tile = "Tile " + std::to_string(first);
    run.Play("0 tap " + tile + "\n");
    // Play only takes the script in; the tap itself happens while frames are stepped.
    run.Frames(2);
    auto enters = run.TraceOf("enter");
    ASSERT_EQ(enters.size(), 1u);
    EXPECT_EQ(enters[0]["tile"], first);

    run.Play("0 tap ReturnButton\n");
    ASSERT_TRUE(run.RunUntil([&] { return run.Engine().scenes.Current()->Name() == "Title"; }, 2));
}

TEST(Tap, ANameNoSceneHasStopsTheScriptBeforeItStarts) {
    GameRun run({});
    try {
        run.Play("# first\n1.0 tap NoSuchButton\n");
        ADD_FAILURE() << "accepted";
    } catch (const AppError& e) {
        EXPECT_EQ(e.exitCode, 2);
        EXPECT_NE(std::string(e.what()).find("script:2: tap: no object \"NoSuchButton\""),
                  std::string::npos)
            << e.what();
    }
}

// The name exists, so Play accepts it; whether the object is active is decided only in the frame
// the tap falls due.
TEST(Tap, AnObjectThatIsNotActiveWhenTheTapIsDueIsAnErrorAtThatLine) {
    GameRun run({});
    // The time bar is hidden until play starts.
    run.Play("0 tap TimeBar\n");
    try {
        run.Frames(1);
        ADD_FAILURE() << "tapped a hidden object";
    } catch (const AppError& e) {
        EXPECT_EQ(e.exitCode, 2);
        EXPECT_NE(std::string(e.what()).find("script:1: tap: no active object \"TimeBar\""),
                  std::string::npos)
            << e.what();
    }
}

} // namespace
} // namespace tileback::testing
