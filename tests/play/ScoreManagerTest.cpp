// SPDX-License-Identifier: MIT
#include "play/ScoreManager.h"

#include "platform/scene/Engine.h"
#include "store/Storage.h"

#include <gtest/gtest.h>

namespace tileback {
namespace {

// Checks how a score manager takes its chain and back number from the store and turns touches and
// finished patterns into points. Make writes the settings and then adds the component, and a test
// calls the touch and pattern methods and reads the running score. Some tests set the score field
// directly to start from a chosen value.
struct ScoreFixture : ::testing::Test {
    platform::Engine engine;

    // The settings are stored before the component is added, so that it can find them. A null
    // argument leaves its key unset. Loops call this again on the same engine, so both keys have
    // to be passed each time, or the last case's value would remain.
    ScoreManager& Make(const char* chain, const char* backNum) {
        if (chain) {
            Storage::Set(engine, "Chain", chain);
        }
        if (backNum) {
            Storage::Set(engine, "BackNum", backNum);
        }
        return *engine.scenes.CreateObject("Score").AddComponent<ScoreManager>();
    }
};

TEST_F(ScoreFixture, AnEmptyStoreMeansChainFourAndBackNumberTwo) {
    ScoreManager& score = Make(nullptr, nullptr);
    EXPECT_EQ(score.chain, 4);
    EXPECT_EQ(score.backNum, 2);
    // The score starts at 0, so it now holds the bonus alone: 4 × 2^1.5 = 11.3137.
    score.CorrectPattern();
    EXPECT_FLOAT_EQ(score.score, 11.3137085f);
}

TEST_F(ScoreFixture, PatternBonusIsChainTimesBackNumberToThePowerOneAndAHalf) {
    struct Case {
        const char* chain;
        const char* backNum;
        float bonus;
    };
    // For 6 and 4, 4^1.5 = 8 and 6 × 8 = 48.
    for (const Case& c : {Case{"4", "2", 11.3137f}, Case{"5", "3", 25.9808f}, Case{"6", "4", 48.0f},
                          Case{"6", "2", 16.9706f}, Case{"4", "3", 20.7846f}}) {
        ScoreManager& score = Make(c.chain, c.backNum);
        score.CorrectPattern();
        EXPECT_NEAR(score.score, c.bonus, 1e-4f) << c.chain << "-" << c.backNum;
    }
}

TEST_F(ScoreFixture, WrongTouchesCostOnePercentAndNeverGoBelowZero) {
    ScoreManager& score = Make("4", "2");
    score.IncorrectTouch();
    EXPECT_EQ(score.score, 0.0f);
    // One percent of nothing is nothing, so the loss only shows from a score above zero.
    score.score = 100.0f;
    score.IncorrectTouch();
    EXPECT_FLOAT_EQ(score.score, 99.0f);
}

TEST_F(ScoreFixture, ThreeCorrectTouchesWithBackNumberThreeAddExactlyNine) {
    ScoreManager& score = Make("5", "3");
    score.CorrectTouch();
    score.CorrectTouch();
    score.CorrectTouch();
    // Each touch adds the back number, 3. Small whole numbers are exact in a float, so the
    // comparison needs no tolerance.
    EXPECT_EQ(score.score, 9.0f);
}

TEST_F(ScoreFixture, PerfectPatternsAddUpInThirtyTwoBitFloat) {
    // (3 × (L − 1) + 1) × N + L × N^1.5, in the order the judging scores it.
    struct Case {
        const char* chain;
        const char* backNum;
        float expected;
    };
    for (const Case& c :
         {Case{"4", "2", 31.3137f}, Case{"5", "3", 64.9808f}, Case{"6", "4", 112.0f}}) {
        ScoreManager& score = Make(c.chain, c.backNum);
        // For 4 and 2 this makes 3 × 3 touches, and the single one below makes 10: 10 × 2 = 20,
        // plus the bonus of 11.3137, is 31.3137.
        for (int k = 1; k < score.chain; ++k) {
            score.CorrectTouch();
            score.CorrectTouch();
            score.CorrectTouch();
        }
        score.CorrectTouch();
        score.CorrectPattern();
        EXPECT_NEAR(score.score, c.expected, 1e-4f);
    }
}

TEST_F(ScoreFixture, GetScoreRoundsHalvesToEven) {
    ScoreManager& score = Make("4", "2");
    struct Case {
        float value;
        int expected;
    };
    // The halves are exact in a float, so they are true ties: 2.5 goes down to 2 while 1.5 goes up
    // to 2.
    for (const Case& c : {Case{0.5f, 0}, Case{1.5f, 2}, Case{2.5f, 2}, Case{3.5f, 4},
                          Case{31.3137f, 31}, Case{0.0f, 0}, Case{99.49f, 99}}) {
        score.score = c.value;
        EXPECT_EQ(score.GetScore(), c.expected) << c.value;
    }
}

} // namespace
} // namespace tileback
