// SPDX-License-Identifier: MIT
#include "scenes/ResultSceneUI.h"

#include "settings/Texts.h"

#include "platform/core/SoundService.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"
#include "rules/GameSettings.h"
#include "protocol/ChainAndN.h"
#include "records/API.h"
#include "records/HistoryStats.h"
#include "records/LocalData.h"
#include "records/RoundHistory.h"
#include "records/ScoreRegistrations.h"
#include "play/SoundNames.h"
#include "replay/LastRound.h"
#include "records/API.h"
#include "records/HandedRounds.h"
#include "store/Storage.h"
#include "effects/FadeManager.h"

#include <algorithm>

namespace tileback {

void ResultSceneUI::Register(platform::ComponentRegistry& registry) {
    registry.Register<ResultSceneUI>("ResultSceneUI")
        .Field("fadeManager", &ResultSceneUI::fadeManager)
        .Field("scoreText", &ResultSceneUI::scoreText)
        .Field("bestText", &ResultSceneUI::bestText)
        .Field("newBestBadge", &ResultSceneUI::newBestBadge)
        .Field("watchButton", &ResultSceneUI::watchButton)
        .Field("newBestText", &ResultSceneUI::newBestText)
        .Field("settingBestText", &ResultSceneUI::settingBestText)
        .Field("suggestionButton", &ResultSceneUI::suggestionButton)
        .Field("suggestionText", &ResultSceneUI::suggestionText)
        .Field("registrationText", &ResultSceneUI::registrationText)
        .Field("percentileText", &ResultSceneUI::percentileText)
        .Method("OnClickWatchButton", &ResultSceneUI::OnClickWatchButton)
        .Method("OnClickReturnButton", &ResultSceneUI::OnClickReturnButton)
        .Method("OnClickPlayAgainButton", &ResultSceneUI::OnClickPlayAgainButton)
        .Method("OnClickSuggestionButton", &ResultSceneUI::OnClickSuggestionButton);
}

void ResultSceneUI::Awake() {
    RequireFadeManager(fadeManager, *this);
    platform::Engine& engine = GetEngine();
    // The game writes whole non-negative numbers; anything else (a hand-made
    // --set) counts as 0, the same number shown, compared and sent on.
    const int score = LocalData::ParseBestScore(Storage::Get(engine, GameSettings::kScoreKey).value_or("0"));
    score_ = std::to_string(score);
    // The round shown is the history's newest when it was just played here;
    // a result screen opened on its own shows a score the history lacks.
    const GameSettings settings = StoredSettings(engine);
    const HistoryRound* round = RoundHistory::Of(engine).LastAdded();
    if (round && (round->score != score || round->chain != settings.chain ||
                  round->backNum != settings.backNum)) {
        round = nullptr;
    }
    ScoreRegistIfNewRecord(score_, round);

    // Applied to what the file holds now, so a best another game saved
    // meanwhile is shown, and never lowered.
    const LocalData::BestAfter after = LocalData::RaiseBestScore(engine, score_);
    const bool raised = after.raised;
    const bool raisedSetting = ShowSettingBest(score, round);
    if (newBestBadge) {
        newBestBadge->SetActive(raised || raisedSetting);
    }
    if (newBestText) {
        newBestText->text =
            Texts::Tr(engine, raised ? "New best overall!" : "New best at this setting!");
    }
    // The badge is heard as it shows.
    if (raised || raisedSetting) {
        if (auto* sounds = engine.services.Find<platform::SoundService>()) {
            sounds->Play(sound::kNewBest);
        }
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
    if (percentileText) {
        percentileText->text = "";
        // The settings the score is registered under; only the title menu's
        // have a ranking to stand in.
        const std::string chainAndN =
            GameSettings::ChainAndN(Storage::Get(engine, GameSettings::kChainKey).value_or(""),
                                    Storage::Get(engine, GameSettings::kBackNumKey).value_or(""));
        if (GameSettings::ParseMenuChainAndN(chainAndN)) {
            FetchPercentile(chainAndN);
        }
    }
    engine.trace.Write("result", {{"score", score},
                                  {"best", best},
                                  {"newBest", raised},
                                  {"newSettingBest", raisedSetting}});
    fadeManager->FadeIn(0.4f, platform::tween::Ease::InQuad);
}

bool ResultSceneUI::ShowSettingBest(int score, const HistoryRound* round) {
    RoundHistory& history = RoundHistory::Of(GetEngine());
    const HistoryContent& content = history.Content();
    const GameSettings settings = StoredSettings(GetEngine());
    // The best before this round: every round and summary of the setting but it.
    int before = 0;
    bool skipped = round == nullptr;
    for (auto it = content.rounds.rbegin(); it != content.rounds.rend(); ++it) {
        if (it->chain != settings.chain || it->backNum != settings.backNum) {
            continue;
        }
        if (!skipped && it->SameRound(*round)) {
            skipped = true;
            continue;
        }
        before = std::max(before, it->score);
    }
    for (const HistoryDay& d : content.days) {
        if (d.chain == settings.chain && d.backNum == settings.backNum) {
            before = std::max(before, d.best);
        }
    }
    const bool raised = round && score > before;
    if (settingBestText) {
        settingBestText->text =
            Texts::TrFormat(GetEngine(), "Best at this setting: {0}",
                            {std::to_string(round ? std::max(before, score) : before)});
    }
    if (round) {
        suggestion_ = NextStep::Suggest(content);
    }
    if (suggestionButton) {
        suggestionButton->SetActive(suggestion_.has_value());
    }
    if (suggestionText && suggestion_) {
        const GameSettings& next = suggestion_->settings;
        suggestionText->text = Texts::TrFormat(
            GetEngine(),
            suggestion_->harder ? "Step up: {0} tiles, {1} back" : "Step down: {0} tiles, {1} back",
            {std::to_string(next.chain), std::to_string(next.backNum)});
    }
    return raised;
}

void ResultSceneUI::OnClickSuggestionButton() {
    if (!suggestion_) {
        return;
    }
    platform::Engine& engine = GetEngine();
    HandedRounds::Ask(engine);
    Storage::Set(engine, GameSettings::kChainKey, std::to_string(suggestion_->settings.chain));
    Storage::Set(engine, GameSettings::kBackNumKey, std::to_string(suggestion_->settings.backNum));
    fadeManager->FadeOutAndLoad(0.4f, platform::tween::Ease::InQuad, "Main");
}

void ResultSceneUI::ScoreRegistIfNewRecord(const std::string& score, const HistoryRound* round) {
    // The settings as the store holds them, taken once for the whole series.
    platform::Engine& engine = GetEngine();
    const std::string chainAndN =
        GameSettings::ChainAndN(Storage::Get(engine, GameSettings::kChainKey).value_or(""),
                                Storage::Get(engine, GameSettings::kBackNumKey).value_or(""));
    // A round the server handed out goes with its record, for the server to replay.
    std::optional<API::PlayedRound> played;
    if (const LastRound* last = engine.services.Find<LastRound>();
        last && last->record && last->roundId &&
        std::to_string(last->record->claimedScore) == score) {
        played = API::PlayedRound{*last->roundId, last->record->Encode()};
    }
    ScoreRegistrations::Start(engine, chainAndN, score,
                              round ? std::optional<HistoryRound>(*round) : std::nullopt,
                              [this, alive = std::weak_ptr<int>(alive_)](int) {
                                  if (alive.lock() && registrationText) {
                                      registrationText->text = kRefusedMessage;
                                  }
                              },
                              std::move(played));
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

std::string ResultSceneUI::PercentileWords(int percentile, const std::string& chainAndN,
                                           Language language) {
    const auto parts = protocol::ChainAndN::Split(chainAndN);
    const std::string setting =
        parts ? std::string(parts->first) + "\u00B7" + std::string(parts->second) : chainAndN;
    return Texts::Format(Texts::Translate(language, "Better than {0} % of players at {1}"),
                         {std::to_string(percentile), setting});
}

void ResultSceneUI::FetchPercentile(const std::string& chainAndN) {
    API::FetchPercentile(GetEngine(), chainAndN, score_)
        .Subscribe(
            [this, chainAndN](const JsonModel::Percentile& answer) {
                // Nobody else has played the setting: there is no one to be better than.
                if (answer.total > 0) {
                    percentileText->text =
                        PercentileWords(answer.percentile, chainAndN,
                                        Settings::Of(GetEngine()).CurrentLanguage());
                }
            },
            [this, chainAndN](std::exception_ptr error) {
                if (ScoreRegistrations::RefusedForGood(error)) {
                    return;
                }
                GetEngine()
                    .scheduler.StartHeld(kPercentileRetry, std::nullopt,
                                         [this, chainAndN] { FetchPercentile(chainAndN); })
                    .AddTo(Object());
            })
        .AddTo(Object());
}

} // namespace tileback
