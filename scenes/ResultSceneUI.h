// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

#include <string>

namespace platform {
class GameObject;
class Text;
} // namespace platform

namespace tileback {

class FadeManager;

// The result screen: shows the score of the game just played (the store's
// "Score") and the best score kept on this device, raising the best in the
// local data file when the game beat it, and registers the game with the
// online ranking (ScoreRegistrations). Built once at load, then unchanged
// until its return button (or the back key) fades it out to the title, or
// its play-again button fades it out to another round of the same settings;
// its Watch button plays the round back from its record, and the screen is
// as it was when the replay ends.
class ResultSceneUI : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    void Awake() override;
    void Start() override;
    void Update() override;

    void OnClickReturnButton();
    // Plays the round just played back, from its record.
    void OnClickWatchButton();
    // Plays another round at once with the settings of the one just played
    // (the store keeps "Chain" and "BackNum"): one tap from here to "Main".
    void OnClickPlayAgainButton();

    FadeManager* fadeManager = nullptr;
    platform::Text* scoreText = nullptr;
    platform::Text* bestText = nullptr;
    // Shown only when this game raised the best score; optional.
    platform::GameObject* newBestBadge = nullptr;
    // Shown only when the round just played left a record; optional.
    platform::GameObject* watchButton = nullptr;

    // The score this screen shows, as decimal text.
    const std::string& Score() const { return score_; }

private:
    // Starts this game's series of registrations with the online ranking;
    // returns at once, and nothing on this screen waits for it.
    void ScoreRegistIfNewRecord(const std::string& score);

    std::string score_ = "0";
};

} // namespace tileback
