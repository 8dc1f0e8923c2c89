// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

#include <functional>
#include <initializer_list>

namespace platform {
class GameObject;
}

namespace tileback {

class FadeManager;

// Frames a game with three full-screen texts: the ready text that pulses while
// the opening patterns are shown, the go text that pops and fades when play
// begins, and the time-up text over its band, which ends the game and fades
// the screen out. The game controller is its only caller.
class ScreenEffectManager : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    void Awake() override;

    // Shows the ready text and starts its pulse, which repeats until cancelled.
    void EmitReadyAnimation();
    // Stops the ready pulse and hides every effect object.
    void CancelAllAnimate();
    // Shows the go text, pops and fades it, and hides it 0.7 s later.
    void EmitGoAnimation();
    // Runs the time-up routine; `onComplete` runs once, about 1.9 s later.
    void EmitTimeupAnimation(std::function<void()> onComplete);

    platform::GameObject* effectBackObject = nullptr;
    platform::GameObject* timeupTextObject = nullptr;
    platform::GameObject* readyTextObject = nullptr;
    platform::GameObject* goTextObject = nullptr;
    FadeManager* fadeManager = nullptr;

private:
    static void Show(std::initializer_list<platform::GameObject*> objects);
    static void Hide(std::initializer_list<platform::GameObject*> objects);
    void HideAll();
    platform::Routine StartTimeupAnimation(std::function<void()> onComplete);
};

} // namespace tileback
