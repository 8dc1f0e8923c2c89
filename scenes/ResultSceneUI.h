// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

#include "records/NextStep.h"
#include "settings/PlayerSettings.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class GameObject;
class Text;
} // namespace platform

namespace tileback {

class FadeManager;

// The result screen: shows the score of the game just played (the store's
// "Score") and the best score kept on this device, raising the best in the
// local data file when the game beat it; beside it the best at the setting
// just played, from the round history, and a badge that says which best the
// game raised. Registers the game with the online ranking
// (ScoreRegistrations). When the rounds just played call for it (NextStep),
// offers the next setting on a button: one tap stores it and starts a game;
// nothing else changes the settings. Built once at load, then unchanged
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
    // Takes the suggested setting and starts a game with it.
    void OnClickSuggestionButton();

    FadeManager* fadeManager = nullptr;
    platform::Text* scoreText = nullptr;
    platform::Text* bestText = nullptr;
    // Shown only when this game raised the best score; optional.
    platform::GameObject* newBestBadge = nullptr;
    // Shown only when the round just played left a record; optional.
    platform::GameObject* watchButton = nullptr;
    // The badge's words: which best was raised; optional.
    platform::Text* newBestText = nullptr;
    // The best at the setting just played; optional.
    platform::Text* settingBestText = nullptr;
    // Shown only when there is a suggestion; optional, as is its label.
    platform::GameObject* suggestionButton = nullptr;
    platform::Text* suggestionText = nullptr;
    // Where the ranking's refusal of this score for good is told; optional.
    platform::Text* registrationText = nullptr;

    // The line shown when the ranking refuses this game's score for good.
    static constexpr const char* kRefusedMessage =
        "The ranking refused this score; it is not sent again";
    // Where the score stands among the players of its setting ("Better than
    // 73 % of players at 5·3"), once the ranking server says; empty while it
    // cannot be reached. Optional.
    platform::Text* percentileText = nullptr;

    // The words of percentileText for `percentile` at `chainAndN` ("5-3").
    static std::string PercentileWords(int percentile, const std::string& chainAndN,
                                       Language language = Language::English);
    // Seconds between asks for the percentile while the server cannot be reached.
    static constexpr double kPercentileRetry = 5.0;

    // The score this screen shows, as decimal text.
    const std::string& Score() const { return score_; }
    // The setting this screen suggests, if any.
    const std::optional<Suggestion>& Suggested() const { return suggestion_; }

private:
    // Starts this game's series of registrations with the online ranking;
    // returns at once, and nothing on this screen waits for it.
    void ScoreRegistIfNewRecord(const std::string& score, const HistoryRound* round);
    // Shows the best at the setting played and the suggestion; returns
    // whether this game raised that best.
    bool ShowSettingBest(int score, const HistoryRound* round);
    // Asks the ranking server where the score stands, again every
    // kPercentileRetry seconds while it cannot answer and the screen lasts.
    void FetchPercentile(const std::string& chainAndN);

    std::string score_ = "0";
    // Lives as long as this screen: the registration series, which outlives
    // it, tells the screen only while it is there.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::optional<Suggestion> suggestion_;
};

} // namespace tileback
