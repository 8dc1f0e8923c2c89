// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Event.h"

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"
#include "play/GameState.h"

namespace platform {
class GameObject;
}

namespace tileback {

class FadeManager;
class ScreenEffectManager;
class PatternTracer;
class TimeKeeper;
class ScoreManager;

// The conductor of one game: owns the game's state and advances it once a
// frame. The notifications it listens to (fade-in finished, opening run ended,
// time up) only set a new state; the work of that state runs in the next
// per-frame step, exactly once. At the end it stores "Score" and loads "Result".
class GameController : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    void Awake() override;
    void Update() override;

    // Sets the state (traced when it changes).
    void SetState(GameState state);

    FadeManager* fadeManager = nullptr;
    ScreenEffectManager* screenEffectManager = nullptr;
    PatternTracer* patternTracer = nullptr;
    TimeKeeper* timeKeeper = nullptr;
    ScoreManager* scoreManager = nullptr;
    platform::GameObject* timeBar = nullptr;
    // Read by the judging: touches count only in Play.
    GameState gameState = GameState::Wait;
    // Raised in the step the round's score is written to the store.
    platform::Event RoundEnded;
};

} // namespace tileback
