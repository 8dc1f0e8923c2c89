// SPDX-License-Identifier: MIT
#include "play/ScoreManager.h"

#include "platform/scene/Engine.h"
#include "rules/ScoreRules.h"
#include "store/Storage.h"

namespace tileback {

void ScoreManager::Register(platform::ComponentRegistry& registry) {
    registry.Register<ScoreManager>("ScoreManager");
}

void ScoreManager::Awake() {
    const GameSettings settings = StoredSettings(GetEngine());
    chain = settings.chain;
    backNum = settings.backNum;
    score = 0.0f;
}

// The tracer's completion, line and advance chains each call this for an expected touch, so with N
// = 2 a touch within a pattern adds 2 three times. A closing touch normally adds it once, because
// completion removes the front pattern before the other two look.
void ScoreManager::CorrectTouch() {
    score = score + ScoreRules::CorrectTouchGain(backNum);
    ++acceptedTouches;
    Traced();
}

void ScoreManager::IncorrectTouch() {
    score = score * ScoreRules::kIncorrectTouchFactor;
    ++wrongTouches;
    wrongInPath_ = true;
    Traced();
}

void ScoreManager::CorrectPattern() {
    score = score + ScoreRules::PatternBonus(chain, backNum);
    ++pathsCompleted;
    // Read before the reset below, so a wrong touch spoils only the path during which it happened.
    if (!wrongInPath_) {
        ++cleanPaths;
    }
    wrongInPath_ = false;
    Traced();
}

int ScoreManager::GetScore() const {
    return ScoreRules::WholeScore(score);
}

void ScoreManager::HintShown() {
    ++hintsShown;
}

void ScoreManager::Traced() {
    if (GetEngine().trace.Enabled()) {
        GetEngine().trace.Write("score", {{"value", score}});
    }
}

} // namespace tileback
