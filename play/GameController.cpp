// SPDX-License-Identifier: MIT
#include "play/GameController.h"

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "play/PatternTracer.h"
#include "play/ScoreManager.h"
#include "play/TimeKeeper.h"
#include "store/Storage.h"
#include "rules/GameSettings.h"
#include "effects/FadeManager.h"
#include "effects/ScreenEffectManager.h"

#include <string>

namespace tileback {

// The switch has no default, so a compiler can warn when a new state lacks a name; the "?" is left
// for values outside the enum.
std::string_view GameStateName(GameState state) {
    switch (state) {
    case GameState::Standby:
        return "Standby";
    case GameState::Start:
        return "Start";
    case GameState::Wait:
        return "Wait";
    case GameState::Play:
        return "Play";
    case GameState::Timeup:
        return "Timeup";
    case GameState::Finish:
        return "Finish";
    }
    return "?";
}

void GameController::Register(platform::ComponentRegistry& registry) {
    registry.Register<GameController>("GameController")
        .Field("fadeManager", &GameController::fadeManager)
        .Field("screenEffectManager", &GameController::screenEffectManager)
        .Field("patternTracer", &GameController::patternTracer)
        .Field("timeKeeper", &GameController::timeKeeper)
        .Field("scoreManager", &GameController::scoreManager)
        .Field("timeBar", &GameController::timeBar);
}

// Only a change is traced, so setting the same state again leaves no second event.
void GameController::SetState(GameState state) {
    if (state != gameState && GetEngine().trace.Enabled()) {
        GetEngine().trace.Write("state", {{"state", GameStateName(state)}});
    }
    gameState = state;
}

// Update uses these five without checking them, so a scene that lacks one fails here, at load. The
// time bar is optional and is checked where it is used.
void GameController::Awake() {
    if (!fadeManager || !screenEffectManager || !patternTracer || !timeKeeper || !scoreManager) {
        throw platform::SceneDataError(
            Object().Path() +
            ": GameController needs fadeManager, screenEffectManager, patternTracer, "
            "timeKeeper and scoreManager set in the scene");
    }
    if (fadeManager) {
        fadeManager->FadeIn(0.3f, platform::tween::Ease::InQuart,
                            [this] { SetState(GameState::Standby); });
    }
    // The listeners end with this object, whichever of the objects goes first.
    if (timeKeeper) {
        timeKeeper->TimeUp.Add([this] { SetState(GameState::Timeup); }).AddTo(Object());
    }
    if (patternTracer) {
        patternTracer->PriorNRunEnded.Add([this] { SetState(GameState::Start); }).AddTo(Object());
    }
}

// A round goes Standby, Wait, Start, Play, Timeup, Wait, Finish. Wait does no work: it holds until
// a callback sets the next state, first the end of the opening run, later the end of the time-up
// animation.
void GameController::Update() {
    switch (gameState) {
    case GameState::Standby:
        // The state becomes Wait only after these calls, so the opening run has to end in a later
        // step: a Start set during StartPriorNRun would be overwritten.
        patternTracer->StartPriorNRun();
        screenEffectManager->EmitReadyAnimation();
        SetState(GameState::Wait);
        break;
    case GameState::Start:
        SetState(GameState::Play);
        if (timeBar) {
            timeBar->SetActive(true);
        }
        timeKeeper->StartCountdown();
        // Clears what is still animating, such as the ready sign, before the go sign starts; the
        // other way round, the go sign would be cancelled too.
        screenEffectManager->CancelAllAnimate();
        screenEffectManager->EmitGoAnimation();
        break;
    case GameState::Wait:
    case GameState::Play:
        break;
    case GameState::Timeup:
        screenEffectManager->EmitTimeupAnimation([this] { SetState(GameState::Finish); });
        SetState(GameState::Wait);
        break;
    case GameState::Finish:
        // The score is stored before the event and the scene change, so that listeners and the
        // Result scene can already read it.
        Storage::Set(GetEngine(), GameSettings::kScoreKey, std::to_string(scoreManager->GetScore()));
        RoundEnded.Raise();
        GetEngine().scenes.LoadScene("Result");
        break;
    }
}

} // namespace tileback
