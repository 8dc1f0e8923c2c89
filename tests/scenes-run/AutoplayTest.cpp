// SPDX-License-Identifier: MIT
#include "GameRun.h"

#include <gtest/gtest.h>

namespace tileback::testing {
namespace {

// Counts of trace events over one whole round, not of distinct tiles or patterns.
struct Tally {
    int wrong = 0;
    int hints = 0;
    int patterns = 0;
    int enters = 0;
};

Tally PlayWholeGame(float skill, std::uint64_t seed) {
    GameRun run({.sets = {{"BackNum", "3"}, {"Chain", "5"}},
                 .timeLimit = 30.0,
                 .seed = seed,
                 .autoplay = skill});
    // Ten seconds beyond the time limit leave room for the change to the result scene. EXPECT is
    // used because gtest's ASSERT macros need a function returning void.
    EXPECT_TRUE(
        run.RunUntil([&] { return run.Engine().scenes.Current()->Name() == "Result"; }, 40.0));
    Tally t;
    for (auto& e : run.Trace()) {
        if (e["type"] == "effect") {
            t.wrong += e["effect"] == "IncorrectTouch" ? 1 : 0;
            t.hints += e["effect"] == "Hint" ? 1 : 0;
            t.patterns += e["effect"] == "PatternCorrect" ? 1 : 0;
        }
        t.enters += e["type"] == "enter" ? 1 : 0;
    }
    return t;
}

TEST(Autoplay, FullSkillTracesEveryPatternWithoutAWrongTouch) {
    Tally t = PlayWholeGame(1.0f, 11);
    EXPECT_EQ(t.wrong, 0);
    EXPECT_EQ(t.hints, 0);
    // Divided by the chain of 5 set above. The division is whole, so at least 105 effects are
    // needed: 105 / 5 = 21.
    EXPECT_GT(t.patterns / 5, 20) << "a quick player completes a pattern every second or so";
    EXPECT_GT(t.enters, 0) << "it plays through pointer input, not around it";
}

TEST(Autoplay, LowerSkillSlipsAndHesitatesLongEnoughForHints) {
    // Same seed as the full-skill test, so only the skill differs.
    Tally t = PlayWholeGame(0.4f, 11);
    EXPECT_GT(t.wrong, 0);
    EXPECT_GT(t.hints, 0);
    EXPECT_GT(t.patterns, 0);
}

} // namespace
} // namespace tileback::testing
