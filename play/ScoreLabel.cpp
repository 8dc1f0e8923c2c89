// SPDX-License-Identifier: MIT
#include "play/ScoreLabel.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"
#include "play/ScoreManager.h"

#include <string>

namespace tileback {

void ScoreLabel::Register(platform::ComponentRegistry& registry) {
    registry.Register<ScoreLabel>("ScoreLabel").Field("scoreManager", &ScoreLabel::scoreManager);
}

void ScoreLabel::Update() {
    if (!scoreManager) {
        return;
    }
    const int score = scoreManager->GetScore();
    // Since shown_ starts at -1, a first score of 0 still gets written; after that the text is
    // rebuilt only when the whole number changes, not for fractional gains.
    if (score == shown_) {
        return;
    }
    shown_ = score;
    if (auto* text = Object().GetComponent<platform::Text>()) {
        text->text = std::to_string(score);
    }
}

} // namespace tileback
