// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

namespace tileback {

// Keeps the score of the game being played. The pattern tracer reports
// correct touches, wrong touches and completed patterns; the game controller
// asks for the whole-number score at the end. Every gain is scaled by the back
// number N, and a completed pattern earns L × N^1.5. All arithmetic is 32-bit float.
class ScoreManager : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    void Awake() override;

    // score + N.
    void CorrectTouch();
    // score × 0.99: a wrong touch costs 1 % of the score reached so far.
    void IncorrectTouch();
    // score + L × N^1.5.
    void CorrectPattern();
    // The whole number nearest to the score, halves going to the even one.
    int GetScore() const;
    // Counts one showing of a hint (it changes no score).
    void HintShown();

    float score = 0.0f;
    int chain = 4;
    int backNum = 2;
    // What the round's player did, for its history: touches accepted and
    // counted wrong, hints shown, paths completed and, of those, the ones
    // completed without a wrong touch since the path before.
    int acceptedTouches = 0;
    int wrongTouches = 0;
    int hintsShown = 0;
    int pathsCompleted = 0;
    int cleanPaths = 0;

private:
    void Traced();

    bool wrongInPath_ = false;
};

} // namespace tileback
