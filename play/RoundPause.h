#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {
class GameObject;
class Text;
} // namespace platform

namespace tileback {

// Keeps a round alive while its player is away (a phone call, another tab,
// another window). When the window loses the focus or the page is hidden,
// the round's logic is held (the engine's LogicHold): its game clock, and
// with it every timer, tween and routine of the round, stand still, and
// touches count for nothing. When the player is back, a 3-2-1 counts down
// over the board, and the round goes on where it stood. Traced as "pause"
// and "resume". The focus changes are input, recorded with the round, so a
// paused round replays alike.
class RoundPause : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    // The count before play goes on, in seconds: one a number shown.
    static constexpr double kCountdown = 3.0;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Whether the round stands paused (waiting or counting down).
    bool Paused() const { return paused_; }

    // Shown while paused, hidden otherwise.
    platform::GameObject* overlay = nullptr;
    // "Paused" while the player is away, then the count: "3", "2", "1".
    platform::Text* countText = nullptr;
    // A line under it: what brings the round back, then what comes.
    platform::Text* messageText = nullptr;

private:
    void Pause();
    // One held step; returns whether the round stays paused.
    bool WhilePaused(double dt);
    void Show(const char* count, const char* message);

    bool paused_ = false;
    bool away_ = false;
    double left_ = 0.0;
    double pausedFor_ = 0.0;
};

} // namespace tileback
