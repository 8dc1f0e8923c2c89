// SPDX-License-Identifier: MIT
#include "play/TimeKeeper.h"

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Slider.h"

namespace tileback {

void TimeKeeper::Register(platform::ComponentRegistry& registry) {
    registry.Register<TimeKeeper>("TimeKeeper")
        .Field("timeLimit", &TimeKeeper::timeLimit, {0.0, kMaxTimeLimit})
        .Field("slider", &TimeKeeper::slider);
}

void TimeKeeper::StartCountdown() {
    platform::Event::Snapshot listeners = TimeUp.TakeSnapshot();
    counting_ = true;
    elapsed_ = 0.0f;
    // The timer, not the elapsed sum, decides the end of the game.
    GetEngine()
        .scheduler
        .StartHeld(timeLimit, std::nullopt,
                   [this, listeners] {
                       counting_ = false;
                       listeners.Raise();
                   })
        .AddTo(Object());
    // A countdown of kFinalSeconds or less starts inside its final seconds: no warning.
    if (timeLimit > kFinalSeconds) {
        platform::Event::Snapshot finalListeners = FinalSeconds.TakeSnapshot();
        GetEngine()
            .scheduler
            .StartHeld(timeLimit - kFinalSeconds, std::nullopt,
                       [finalListeners] { finalListeners.Raise(); })
            .AddTo(Object());
    }
}

void TimeKeeper::Update() {
    if (!counting_) {
        return;
    }
    elapsed_ += GetEngine().clock.DeltaTime();
    // A limit of 0 is allowed and must not become a divisor.
    if (slider && timeLimit > 0.0f) {
        slider->SetValue((timeLimit - elapsed_) / timeLimit);
    }
}

} // namespace tileback
