// SPDX-License-Identifier: MIT
#include "GameRun.h"

#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace tileback::testing {
namespace {

// A tile that is neither traced nor expected in the front pattern, and not
// `avoid`: touching it is a wrong touch.
int OutsideTile(GameRun& run, int avoid = -1) {
    // The lowest-numbered free tile wins, so with front tiles 0, 1, 5 and 6 the result is 2, or 3
    // when 2 is to be avoided. Repeated calls give the same tile as long as the front pattern
    // stays the same, which the down and up pairs below depend on.
    std::vector<int> front = run.Front();
    for (int t = 0; t < 20; ++t) {
        if (std::find(front.begin(), front.end(), t) == front.end() && t != avoid) {
            return t;
        }
    }
    return -1;
}

TEST(MainScene, FirstPatternTracedPerfectlyScoresAndIsStoredAtTheEnd) {
    // The short time limit lets the run reach time-up and the Result scene soon after the single
    // pattern is traced.
    GameRun run({.sets = {{"BackNum", "2"}, {"Chain", "4"}}, .timeLimit = 4.0});
    ASSERT_TRUE(run.RunUntilState(GameState::Play));
    run.Slide(run.Front());
    // With BackNum 2 a touch that does not close the pattern brings 3 × 2 = 6 and the closing one
    // 2, so four tiles give 18 + 2 = 20. The remaining 11.3137 is the pattern bonus, equal to 4 ×
    // 2^1.5.
    EXPECT_NEAR(run.Score()->score, 31.3137f, 1e-4f);
    ASSERT_TRUE(run.RunUntil([&] { return run.Engine().scenes.Current()->Name() == "Result"; }));
    // Storage holds the score as text and without its fraction: 31.3137 becomes "31".
    EXPECT_EQ(Storage::Get(run.Engine(), "Score"), "31");

    std::vector<std::string> states;
    for (auto& e : run.TraceOf("state")) {
        states.push_back(e["state"]);
    }
    // The whole sequence is compared, so an extra, missing or swapped state fails. Wait appears
    // twice, once before Start and once between Timeup and Finish.
    EXPECT_EQ(states, (std::vector<std::string>{"Standby", "Wait", "Start", "Play", "Timeup",
                                                "Wait", "Finish"}));
    auto stores = run.TraceOf("store");
    ASSERT_FALSE(stores.empty());
    EXPECT_EQ(stores.back()["key"], "Score");
    EXPECT_EQ(stores.back()["value"], "31");
}

TEST(MainScene, EachPatternsFirstTouchShowsExactlyOneNewPattern) {
    GameRun run({.sets = {{"BackNum", "3"}, {"Chain", "5"}}});
    ASSERT_TRUE(run.RunUntilState(GameState::Play));
    std::vector<int> front = run.Front();
    // Play begins with BackNum patterns queued, here three.
    EXPECT_EQ(run.Tracer()->patternQueue.size(), 3u);
    run.Push(platform::InputEvent::Kind::PointerDown, run.TileScreen(front[0]));
    // The first accepted touch appends a pattern while the touched one is still in the queue,
    // hence N + 1. The trace agrees: three patterns from the opening run and one new.
    EXPECT_EQ(run.Tracer()->patternQueue.size(), 4u);
    EXPECT_EQ(run.TraceOf("pattern").size(), 4u);
    for (std::size_t i = 1; i < front.size(); ++i) {
        run.Push(platform::InputEvent::Kind::PointerMove, run.TileScreen(front[i]));
    }
    // Completing the pattern takes it off the queue, and the later touches of the same pattern
    // have added nothing, so the size is back at three.
    EXPECT_EQ(run.Tracer()->patternQueue.size(), 3u);
    // Four touches at 3 × 3 and a closing one at 3 make 39; the bonus of 5 × 3^1.5 = 25.9808
    // brings the sum to 64.9808.
    EXPECT_NEAR(run.Score()->score, 64.9808f, 1e-3f);
}

TEST(MainScene, AWrongTileCostsOnePercentAndLeavesTheExpectedTile) {
    GameRun run({});
    ASSERT_TRUE(run.RunUntilState(GameState::Play));
    std::vector<int> front = run.Front();
    run.Push(platform::InputEvent::Kind::PointerDown, run.TileScreen(OutsideTile(run)));
    EXPECT_EQ(run.Score()->score, 0.0f) << "a wrong touch at score 0 stays 0";
    run.Push(platform::InputEvent::Kind::PointerUp, run.TileScreen(OutsideTile(run)));
    // Two correct touches at 6 points each give the 12 checked below, a score large enough for a
    // one percent loss to show. They also prove that the earlier wrong touch did not move the
    // expected tile away from the pattern's start.
    run.Slide({front[0], front[1]});
    const float before = run.Score()->score;
    EXPECT_EQ(before, 12.0f);
    run.Push(platform::InputEvent::Kind::PointerDown, run.TileScreen(OutsideTile(run, front[1])));
    // 12 × 0.99 = 11.88: the loss is a share of the current score, not a fixed amount.
    EXPECT_FLOAT_EQ(run.Score()->score, before * 0.99f);
    EXPECT_EQ(run.Tracer()->ExpectedTile(), front[2]);
}

TEST(MainScene, SlidingBackOverTracedTilesCostsNothing) {
    GameRun run({.sets = {{"Chain", "5"}}});
    ASSERT_TRUE(run.RunUntilState(GameState::Play));
    std::vector<int> f = run.Front();
    run.Push(platform::InputEvent::Kind::PointerDown, run.TileScreen(f[0]));
    run.Push(platform::InputEvent::Kind::PointerMove, run.TileScreen(f[1]));
    run.Push(platform::InputEvent::Kind::PointerMove, run.TileScreen(f[2]));
    const float before = run.Score()->score;
    // The finger goes back to f[1] and f[0] and forward again, entering a new tile with each move,
    // so the rule about repeated tiles cannot explain the unchanged score.
    run.Push(platform::InputEvent::Kind::PointerMove, run.TileScreen(f[1]));
    run.Push(platform::InputEvent::Kind::PointerMove, run.TileScreen(f[0]));
    run.Push(platform::InputEvent::Kind::PointerMove, run.TileScreen(f[1]));
    EXPECT_EQ(run.Score()->score, before);
    EXPECT_EQ(run.Tracer()->ExpectedTile(), f[3]);
}

TEST(MainScene, EnteringTheSameTileTwiceInARowCountsOnce) {
    GameRun run({});
    ASSERT_TRUE(run.RunUntilState(GameState::Play));
    int wrong = OutsideTile(run);
    // The score is set directly because a loss from 0 would be invisible. One charge leaves 99,
    // two would leave 98.01.
    run.Score()->score = 100.0f;
    run.Push(platform::InputEvent::Kind::PointerDown, run.TileScreen(wrong));
    run.Push(platform::InputEvent::Kind::PointerUp, run.TileScreen(wrong));
    run.Push(platform::InputEvent::Kind::PointerDown, run.TileScreen(wrong));
    EXPECT_FLOAT_EQ(run.Score()->score, 99.0f);
}

TEST(MainScene, AfterACompletedPatternEveryOtherTileEnteredIsWrong) {
    GameRun run({});
    ASSERT_TRUE(run.RunUntilState(GameState::Play));
    run.Slide(run.Front());
    const float before = run.Score()->score;
    // The tile that opens the next pattern must be left out of the wrong ones: touching it would
    // score and start that pattern.
    int next = run.Tracer()->ExpectedTile();
    std::vector<int> others;
    for (int t = 0; t < 20 && others.size() < 3; ++t) {
        if (t != next) {
            others.push_back(t);
        }
    }
    for (int t : others) {
        run.Push(platform::InputEvent::Kind::PointerDown, run.TileScreen(t));
        run.Push(platform::InputEvent::Kind::PointerUp, run.TileScreen(t));
    }
    // Three separate charges compound: 31.3137 × 0.970299 is about 30.383.
    EXPECT_NEAR(run.Score()->score, before * 0.99f * 0.99f * 0.99f, 1e-3f);
}

TEST(MainScene, IdleTwoSecondsAfterATouchBringsHintsEveryTwoSecondsButNotBeforeTheFirstTouch) {
    GameRun run({});
    ASSERT_TRUE(run.RunUntilState(GameState::Play));
    run.Wait(5.0);
    const auto quiet = run.TraceOf("effect");
    EXPECT_TRUE(std::none_of(quiet.begin(), quiet.end(), [](const auto& e) {
        return e["effect"] == "Hint";
    })) << "no hint before the first accepted touch";
    std::vector<int> f = run.Front();
    run.Slide({f[0], f[1]});
    // Idle time counts from the last touch, so the hint times are measured from the moment the
    // slide ends.
    const double touched = run.Time();
    // Long enough for the hints at 2, 4 and 6 seconds, too short for one at 8.
    run.Wait(6.5);
    std::vector<double> hintStarts;
    std::vector<int> firstHinted;
    double last = -10;
    for (auto& e : run.TraceOf("effect")) {
        // One hint emits an event per tile, so events within half a second of a hint's first event
        // belong to that hint. Starting last at -10 makes the first event open a group.
        if (e["effect"] == "Hint" && e["t"].get<double>() - last > 0.5) {
            last = e["t"].get<double>();
            hintStarts.push_back(last - touched);
            firstHinted.push_back(e["tile"]);
        }
    }
    ASSERT_EQ(hintStarts.size(), 3u);
    EXPECT_NEAR(hintStarts[0], 2.0, 0.05);
    EXPECT_NEAR(hintStarts[1], 4.0, 0.05);
    EXPECT_NEAR(hintStarts[2], 6.0, 0.05);
    EXPECT_EQ(firstHinted[0], f[2]) << "the hint starts at the expected tile";
    std::size_t hinted = 0;
    for (auto& e : run.TraceOf("effect")) {
        hinted += e["effect"] == "Hint" ? 1 : 0;
    }
    EXPECT_EQ(hinted, 3u * 2u) << "each hint shows the two tiles still to trace";
}

TEST(MainScene, OpeningRunEndsBackNumberTimesOnePointThreeSecondsAfterItsFirstPattern) {
    for (int n : {2, 3, 4}) {
        GameRun run({.sets = {{"BackNum", std::to_string(n)}}});
        ASSERT_TRUE(run.RunUntilState(GameState::Play));
        // The first pattern's showing starts one frame before its first tile lights.
        double firstShown = -1;
        // The loop stops at the first effect in the trace, which is the first tile of the opening
        // run to light.
        for (auto& e : run.TraceOf("effect")) {
            firstShown = e["t"].get<double>() - 1.0 / 60;
            break;
        }
        double start = -1;
        for (auto& e : run.TraceOf("state")) {
            if (e["state"] == "Start") {
                start = e["t"];
            }
        }
        const double expected = 1.3 * n;
        EXPECT_GE(start - firstShown, expected - 1e-6) << "N = " << n;
        // The run may end up to one frame late because states change on frame boundaries; for N =
        // 2 the span is 2.6 to about 2.617 seconds. The 1e-6 absorbs floating-point error.
        EXPECT_LT(start - firstShown, expected + 1.0 / 60 + 1e-6) << "N = " << n;
    }
}

TEST(MainScene, TouchesDuringTheOpeningRunAndAfterTimeUpNeitherScoreNorCost) {
    GameRun run({.timeLimit = 2.0});
    ASSERT_TRUE(run.RunUntilState(GameState::Wait));
    run.Wait(0.8);
    // Guards the premise: the slide below must fall inside the opening run, or it would score as
    // normal play.
    ASSERT_EQ(run.State(), GameState::Wait);
    run.Slide(run.Front());
    EXPECT_EQ(run.Score()->score, 0.0f);
    // An accepted first touch would have added a third pattern.
    EXPECT_EQ(run.Tracer()->patternQueue.size(), 2u);

    ASSERT_TRUE(run.RunUntilState(GameState::Play));
    std::vector<int> f = run.Front();
    run.Slide({f[0], f[1]});
    const float reached = run.Score()->score;
    ASSERT_TRUE(run.RunUntil([&] { return run.State() != GameState::Play; }));
    // In play these two touches would complete the pattern, and the outside tile after them would
    // cost one percent, so an unchanged score covers both gain and loss.
    run.Slide({f[2], f[3]});
    run.Slide({OutsideTile(run)});
    EXPECT_EQ(run.Score()->score, reached);
}

TEST(MainScene, APatternStartingOnTheTileThatEndedThePreviousOneKeepsJudging) {
    // Force the case the generator can produce on a crowded board: the second
    // queued pattern begins where the first one ends.
    GameRun run({.sets = {{"BackNum", "2"}, {"Chain", "4"}}});
    ASSERT_TRUE(run.RunUntilState(GameState::Play));
    PatternTracer& tracer = *run.Tracer();
    const std::vector<int> first{0, 1, 2, 3};
    const std::vector<int> second{3, 7, 6, 5};
    // Queue and cache describe the same patterns at the same positions, so both are replaced
    // together. The cache takes the tiles in trace order, while the queue needs them converted by
    // FromTraceOrder.
    tracer.patternQueue = {FromTraceOrder(first), FromTraceOrder(second)};
    tracer.patternCache = {first, second};

    run.Push(platform::InputEvent::Kind::PointerDown, run.TileScreen(0));
    for (int t : {1, 2, 3}) {
        run.Push(platform::InputEvent::Kind::PointerMove, run.TileScreen(t));
    }
    // The closing touch of the first pattern also began the second one, which
    // brought a new pattern: N + 1 while the second is traced.
    EXPECT_EQ(tracer.patternQueue.size(), 3u);
    // Tile 3 has already counted as the second pattern's first tile, although the finger entered
    // it once. Were it still expected, the finger resting there could not enter it again without
    // leaving.
    EXPECT_EQ(tracer.ExpectedTile(), 7);
    // The first pattern's full 31.3137 plus 3 × 2 for the second one's opening touch.
    EXPECT_NEAR(run.Score()->score, 31.3137f + 6.0f, 1e-3f);

    for (int t : {7, 6, 5}) {
        run.Push(platform::InputEvent::Kind::PointerMove, run.TileScreen(t));
    }
    EXPECT_EQ(tracer.patternQueue.size(), 2u)
        << "the second pattern completed and the queue is back at N";
    EXPECT_EQ(tracer.patternCache.size(), tracer.patternQueue.size());
    EXPECT_NEAR(run.Score()->score, 2 * 31.3137f, 1e-3f)
        << "both patterns score as if traced apart";
    EXPECT_GE(tracer.ExpectedTile(), 0);

    // The completion display of the second pattern starts from its last tile.
    std::vector<int> completed;
    run.Frames(6);
    for (auto& e : run.TraceOf("effect")) {
        if (e["effect"] == "PatternCorrect") {
            completed.push_back(e["tile"]);
        }
    }
    // Both replays run backwards along their paths: 0, 1, 2, 3 shows as 3, 2, 1, 0, then 3, 7, 6,
    // 5 as 5, 6, 7, 3.
    EXPECT_EQ(completed, (std::vector<int>{3, 2, 1, 0, 5, 6, 7, 3}));
}

TEST(MainScene, LinesFollowTheFingerAndTheCompletionReplayClosesThePath) {
    GameRun run({.sets = {{"Chain", "5"}}});
    ASSERT_TRUE(run.RunUntilState(GameState::Play));
    // Lines drawn by the opening run are already in the trace; counting them here lets the loop
    // below skip them.
    const std::size_t before = run.TraceOf("line").size();
    std::vector<int> f = run.Front();
    run.Slide(f);
    run.Frames(6);
    auto lines = run.TraceOf("line");
    std::vector<std::pair<int, int>> drawn;
    for (std::size_t i = before; i < lines.size(); ++i) {
        drawn.emplace_back(lines[i]["tile"], lines[i]["to"]);
    }
    // While tracing: 2→1, 3→2, 4→3 (the new pattern's showing draws its own
    // lines in between); then the replay: 4→5, 3→4, 2→3, 1→2.
    std::vector<std::pair<int, int>> mine;
    for (auto& [from, to] : drawn) {
        // Keeps the lines that start on a traced tile, which separates them from the new pattern's
        // showing as long as that pattern's lines start elsewhere.
        if (std::find(f.begin(), f.end(), from) != f.end()) {
            mine.emplace_back(from, to);
        }
    }
    // Five tiles give three lines while tracing, since the closing touch draws none of its own,
    // and four in the replay, which adds the missing link between f[3] and f[4].
    std::vector<std::pair<int, int>> expected{{f[1], f[0]}, {f[2], f[1]}, {f[3], f[2]},
                                              {f[3], f[4]}, {f[2], f[3]}, {f[1], f[2]},
                                              {f[0], f[1]}};
    EXPECT_EQ(mine, expected);
}

} // namespace
} // namespace tileback::testing

namespace tileback::testing {
namespace {

TEST(MainScene, ATouchThatDoesNotCloseItsPatternCountsThreeTimesAndTheClosingTouchOnce) {
    GameRun run({});
    ASSERT_TRUE(run.RunUntilState(GameState::Play));
    std::vector<int> f = run.Front();
    // Events up to here belong to the opening run and are left out of the counts.
    const std::size_t before = run.Trace().size();
    run.Slide(f);
    std::map<int, int> correct;
    std::map<int, int> scores;
    int scoreEvents = 0;
    auto trace = run.Trace();
    for (std::size_t i = before; i < trace.size(); ++i) {
        if (trace[i]["type"] == "effect" && trace[i]["effect"] == "CorrectTouch") {
            ++correct[trace[i]["tile"].get<int>()];
        }
        scoreEvents += trace[i]["type"] == "score" ? 1 : 0;
    }
    EXPECT_EQ(correct[f[0]], 3);
    EXPECT_EQ(correct[f[1]], 3);
    EXPECT_EQ(correct[f[2]], 3);
    EXPECT_EQ(correct[f[3]], 1);
    // Three touches with three score events each, one for the closing touch and one for the bonus:
    // 11 in all.
    EXPECT_EQ(scoreEvents, 3 * 3 + 1 + 1) << "nine + N, one + N and the pattern bonus";
}

TEST(MainScene, TheTimeBarTurnsFromBlueToRedAsTimeRunsOut) {
    GameRun run({});
    ASSERT_TRUE(run.RunUntilState(GameState::Play));
    const double start = run.Time();
    platform::GameObject* fill = run.Engine().scenes.Find("Fill");
    ASSERT_NE(fill, nullptr);
    auto* image = fill->GetComponent<platform::Image>();
    ASSERT_NE(image, nullptr);
    auto expectColour = [&](float r, float b) {
        EXPECT_NEAR(image->color.r, r, 0.01f);
        EXPECT_NEAR(image->color.g, 0.0f, 0.01f);
        EXPECT_NEAR(image->color.b, b, 0.01f);
    };
    // Waiting for the remainder up to an absolute moment keeps the frame rounding of one wait from
    // adding to the next.
    run.Wait(15.0 - (run.Time() - start));
    // Red is the elapsed share of the 60 seconds and blue the share left: 15 / 60 = 0.25 and 45 /
    // 60 = 0.75.
    expectColour(0.25f, 0.75f);
    run.Wait(55.0 - (run.Time() - start));
    expectColour(55.0f / 60.0f, 5.0f / 60.0f);
}

} // namespace
} // namespace tileback::testing
