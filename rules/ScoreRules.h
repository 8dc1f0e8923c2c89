// SPDX-License-Identifier: MIT
#pragma once

#include "rules/GameSettings.h"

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
    // settings: every touch correct at the fastest pace, T touches in all.
    // A correct touch earns at most 3 N (one N from each of the three steps
    // that count it). A completed pattern adds its bonus L N^1.5, and its
    // closing touch, counted once, earns N; but when the next pattern begins
    // on that same tile (the generator may have to let patterns touch at
    // their ends), the closing touch also opens the next pattern and earns
    // 4 N in all. So the score is at most 3 N T + P (N + L N^1.5), where P,
    // the patterns completed, is at most (T - 1) / (L - 1): the first
    // pattern takes L touches, each later one at least L - 1 new ones. The
    // game adds in 32-bit float, each addition rounding by at most 2^-24 of
    // the sum, so the bound leaves room for that rounding on every addition.
    static int MaxScore(GameSettings settings, double seconds = kGameSeconds);
};

} // namespace tileback
