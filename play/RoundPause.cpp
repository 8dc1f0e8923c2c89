/*
 * Holds a round while the focus is away and counts it back in. Update only notices the loss; Pause
 * then hands WhilePaused to the engine's hold, and that callback drives the waiting, the countdown
 * and the release. Returning true keeps the hold, false ends it.
 */
#include "play/RoundPause.h"

#include "settings/Texts.h"

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tileback {

void RoundPause::Register(platform::ComponentRegistry& registry) {
    registry.Register<RoundPause>("RoundPause")
        .Field("overlay", &RoundPause::overlay)
        .Field("countText", &RoundPause::countText)
        .Field("messageText", &RoundPause::messageText);
}

void RoundPause::Awake() {
    if (overlay) {
        overlay->SetActive(false);
    }
}

void RoundPause::Update() {
    if (GetEngine().input.FocusLost()) {
        Pause();
    }
}

void RoundPause::OnDestroy() {
    // The held callback captures this object, so the hold must not outlive it; one that was not
    // taken here is left alone.
    if (paused_) {
        GetEngine().hold.Release();
    }
}

void RoundPause::Pause() {
    platform::Engine& engine = GetEngine();
    paused_ = true;
    away_ = true;
    pausedFor_ = 0.0;
    engine.trace.Write("pause");
    Show("Paused", "Come back to go on");
    engine.hold.Hold([this](double dt) { return WhilePaused(dt); });
}

bool RoundPause::WhilePaused(double dt) {
    const platform::Input& input = GetEngine().input;
    pausedFor_ += dt;
    if (input.FocusLost()) {
        // Away again during the count: wait once more, and count from 3 again.
        away_ = true;
        Show("Paused", "Come back to go on");
        return true;
    }
    // The new count loses no time to this step, as dt is first subtracted in the next one.
    if (input.FocusGained() && away_) {
        away_ = false;
        left_ = kCountdown;
        Show("3", "Get ready");
        return true;
    }
    if (away_) {
        return true;
    }
    left_ -= dt;
    if (left_ > 1e-9) {
        static const char* const kNumbers[] = {"1", "2", "3"};
        // Rounding up shows each number for a full second: 2.5 left gives n = 3 and "3", exactly
        // 2.0 gives "2". The tiny tolerance keeps a rounding residue just above 2.0 from showing
        // "3".
        const int n = static_cast<int>(std::ceil(left_ - 1e-9));
        Show(kNumbers[std::max(0, std::min(2, n - 1))], "Get ready");
        return true;
    }
    paused_ = false;
    if (overlay) {
        overlay->SetActive(false);
    }
    GetEngine().trace.Write("resume", {{"seconds", pausedFor_}});
    return false;
}

void RoundPause::Show(const char* count, const char* message) {
    if (overlay) {
        overlay->SetActive(true);
    }
    if (countText) {
        countText->text = Texts::Tr(GetEngine(), count);
    }
    if (messageText) {
        messageText->text = Texts::Tr(GetEngine(), message);
    }
}

} // namespace tileback
