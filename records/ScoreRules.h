#pragma once

#include "records/GameSettings.h"

namespace tileback {

// The scoring of a game, shared by the score manager that keeps it and the
// ranking server that checks what is registered. All arithmetic is 32-bit
// float, as the score is kept.
struct ScoreRules {
    // The length of a game as the shipped scene sets it, in seconds.
    static constexpr double kGameSeconds = 60.0;
    // The most tiles a finger can trace in a second: far beyond a human
    // swipe (the built-in player's quick pace is about 8), so no game played
    // by hand comes near it.
    static constexpr double kMaxTouchesPerSecond = 30.0;

    // What one correct touch adds: N.
    static float CorrectTouchGain(int backNum) { return static_cast<float>(backNum); }
    // What a wrong touch multiplies the score by: it costs 1 % of it.
    static constexpr float kIncorrectTouchFactor = 0.99f;
    // The bonus of a completed pattern: L × N^1.5.
    static float PatternBonus(int chain, int backNum);
    // The whole-number score: nearest, halves to the even one.
    static int WholeScore(float score);

    // The highest whole-number score a game of `seconds` can reach with these
    // settings: every touch correct at the fastest pace. A traced pattern of
    // L touches earns (3 (L - 1) + 1) N + L N^1.5 (each touch but the last
    // counts three times), so the score grows at most by that much every L
    // touches.
    static int MaxScore(GameSettings settings, double seconds = kGameSeconds);
};

} // namespace tileback
