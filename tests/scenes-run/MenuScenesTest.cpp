// SPDX-License-Identifier: MIT
#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tileback::testing {
namespace {

// The background board and the touch bursts, as the real scenes carry them.
class MenuScenes : public ::testing::TestWithParam<const char*> {};

TEST_P(MenuScenes, TheBackgroundBoardStartsItsFirstPatternAfterSevenTenths) {
    GameRun run({.scene = GetParam()});
    run.Wait(0.65);
    EXPECT_TRUE(run.TraceOf("background").empty());
    run.Wait(0.1);
    auto shown = run.TraceOf("background");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["tiles"].size(), 20u);
}

TEST_P(MenuScenes, AFingerComingDownBurstsWhereItTouches) {
    GameRun run({.scene = GetParam()});
    run.Play("0.5 down 0 100 900\n0.5 down 1 440 60\n0.9 up 0\n0.9 up 1\n");
    run.Wait(1.0);
    auto bursts = run.TraceOf("burst");
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_EQ(bursts[0]["x"], 100);
    EXPECT_EQ(bursts[0]["y"], 900);
    EXPECT_EQ(bursts[1]["x"], 440);
}

INSTANTIATE_TEST_SUITE_P(Scenes, MenuScenes, ::testing::Values("Title", "Result", "Ranking"));

TEST(MainSceneBursts, TouchesBurstInTheGameToo) {
    GameRun run({});
    run.Play("0.2 down 0 270 480\n0.3 up 0\n");
    run.Wait(0.5);
    EXPECT_EQ(run.TraceOf("burst").size(), 1u);
}

// The brightest pixel in a band of the screen, as the largest channel.
float Brightest(const platform::Picture& pic, int y0, int y1) {
    float best = 0.0f;
    for (int y = y0; y < y1; ++y) {
        for (int x = 0; x < pic.width; ++x) {
            const platform::Color c = pic.At(x, y);
            best = std::max({best, c.r, c.g, c.b});
        }
    }
    return best;
}

TEST(MenuScenesLook, TheBackgroundStaysDimBehindTheTitleMenu) {
    GameRun run({.scene = "Title", .draw = true});
    // Past the fade-in, with a few patterns lit at their brightest somewhere.
    float brightest = 0.0f;
    for (int i = 0; i < 8; ++i) {
        run.Wait(0.5);
        // The band between the buttons and the help text holds only the board.
        brightest = std::max(brightest, Brightest(run.GetApp().Screenshot(), 660, 830));
    }
    EXPECT_GT(brightest, 0.08f) << "the board shows";
    EXPECT_LT(brightest, 0.35f) << "the board stays decorative";
}

} // namespace
} // namespace tileback::testing
