// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Disposable.h"
#include "platform/core/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {
class Slider;
}

namespace tileback {

// Limits the length of a game. Once StartCountdown is called the time bar
// shows the share of time left, and when the time limit has passed TimeUp is
// raised, once, to the listeners present when the countdown started (those of
// them still listening then). FinalSeconds is raised likewise when
// kFinalSeconds are left, if the countdown is longer than that.
class TimeKeeper : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    // Starts the countdown of `timeLimit` seconds of game time.
    void StartCountdown();
    void Update() override;

    // The longest time limit a scene or the command line may set: a day.
    static constexpr float kMaxTimeLimit = 86400.0f;

    // How many seconds before the end FinalSeconds is raised.
    static constexpr float kFinalSeconds = 10.0f;

    platform::Event TimeUp;
    platform::Event FinalSeconds;
    // Seconds, 0 to kMaxTimeLimit.
    float timeLimit = 60.0f;
    platform::Slider* slider = nullptr;

private:
    bool counting_ = false;
    float elapsed_ = 0.0f;
};

} // namespace tileback
