#include "play/ScoreManager.h"

#include "platform/scene/Engine.h"
#include "records/Storage.h"

#include <cmath>

namespace tileback {

void ScoreManager::Register(platform::ComponentRegistry& registry) {
    registry.Register<ScoreManager>("ScoreManager");
}

void ScoreManager::Awake() {
    chain = StoredInt(GetEngine(), "Chain", 4);
    backNum = StoredInt(GetEngine(), "BackNum", 2);
    score = 0.0f;
}

void ScoreManager::CorrectTouch() {
    score = score + static_cast<float>(backNum);
    Traced();
}

void ScoreManager::IncorrectTouch() {
    score = score * 0.99f;
    Traced();
}

void ScoreManager::CorrectPattern() {
    score = score + static_cast<float>(chain) * std::pow(static_cast<float>(backNum), 1.5f);
    Traced();
}

int ScoreManager::GetScore() const {
    // nearbyint rounds in the default mode, to nearest with ties to even.
    return static_cast<int>(std::nearbyint(score));
}

void ScoreManager::Traced() {
    if (GetEngine().trace.Enabled()) {
        GetEngine().trace.Write("score", {{"value", score}});
    }
}

} // namespace tileback
