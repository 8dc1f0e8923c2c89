// SPDX-License-Identifier: MIT
#include "scenes/ResultSceneUI.h"

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"
#include "rules/GameSettings.h"
#include "records/LocalData.h"
#include "records/ScoreRegistrations.h"
#include "replay/LastRound.h"
#include "store/Storage.h"
#include "effects/FadeManager.h"

namespace tileback {

void ResultSceneUI::Register(platform::ComponentRegistry& registry) {
    registry.Register<ResultSceneUI>("ResultSceneUI")
        .Field("fadeManager", &ResultSceneUI::fadeManager)
        .Field("scoreText", &ResultSceneUI::scoreText)
        .Field("bestText", &ResultSceneUI::bestText)
        .Field("newBestBadge", &ResultSceneUI::newBestBadge)
        .Field("watchButton", &ResultSceneUI::watchButton)
        .Method("OnClickWatchButton", &ResultSceneUI::OnClickWatchButton)
        .Method("OnClickReturnButton", &ResultSceneUI::OnClickReturnButton)
        .Method("OnClickPlayAgainButton", &ResultSceneUI::OnClickPlayAgainButton);
}

void ResultSceneUI::Awake() {
    RequireFadeManager(fadeManager, *this);
    platform::Engine& engine = GetEngine();
    // The game writes whole non-negative numbers; anything else (a hand-made
    // --set) counts as 0, the same number shown, compared and sent on.
    const int score = LocalData::ParseBestScore(Storage::Get(engine, GameSettings::kScoreKey).value_or("0"));
    score_ = std::to_string(score);
    ScoreRegistIfNewRecord(score_);

    // Applied to what the file holds now, so a best another game saved
    // meanwhile is shown, and never lowered.
    const LocalData::BestAfter after = LocalData::RaiseBestScore(engine, score_);
    const bool raised = after.raised;
    if (newBestBadge) {
        newBestBadge->SetActive(raised);
    }
    if (watchButton) {
        // The round's record is made at the end of the step that loads this
        // screen: Start() shows the button when there is one.
        watchButton->SetActive(false);
    }
    const int best = LocalData::ParseBestScore(after.best);
    if (bestText) {
        bestText->text = "Best: " + std::to_string(best);
    }
    if (scoreText) {
        scoreText->text = "Score: " + score_;
    }
    engine.trace.Write("result", {{"score", score}, {"best", best}, {"newBest", raised}});
    fadeManager->FadeIn(0.4f, platform::tween::Ease::InQuad);
}

void ResultSceneUI::ScoreRegistIfNewRecord(const std::string& score) {
    // The settings as the store holds them, taken once for the whole series.
    platform::Engine& engine = GetEngine();
    const std::string chainAndN =
        GameSettings::ChainAndN(Storage::Get(engine, GameSettings::kChainKey).value_or(""),
                                Storage::Get(engine, GameSettings::kBackNumKey).value_or(""));
    ScoreRegistrations::Start(engine, chainAndN, score);
}

void ResultSceneUI::Update() {
    // The back key (Escape on a desktop) works like the return button.
    if (GetEngine().input.KeyPressed("Escape")) {
        OnClickReturnButton();
    }
}

void ResultSceneUI::Start() {
    if (watchButton) {
        const LastRound* last = GetEngine().services.Find<LastRound>();
        watchButton->SetActive(last && last->record);
    }
}

void ResultSceneUI::OnClickWatchButton() {
    if (LastRound* last = GetEngine().services.Find<LastRound>(); last && last->record) {
        last->watchAsked = true;
    }
}

void ResultSceneUI::OnClickReturnButton() {
    fadeManager->FadeOutAndLoad(0.4f, platform::tween::Ease::InQuad, "Title");
}

void ResultSceneUI::OnClickPlayAgainButton() {
    // The same fade as the way back; the settings stay in the store as the
    // title wrote them, so the new round reads what the last one did.
    fadeManager->FadeOutAndLoad(0.4f, platform::tween::Ease::InQuad, "Main");
}

} // namespace tileback
