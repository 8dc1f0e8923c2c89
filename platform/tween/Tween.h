// SPDX-License-Identifier: MIT
#pragma once

#include "platform/tween/Ease.h"
#include "platform/tween/PlayStatus.h"

#include <functional>
#include <memory>

namespace platform::tween {

namespace detail {
struct TweenRecord;
}

// A handle on one tween of a TweenManager: small, copyable, and safe to keep
// after the tween has ended or the manager is gone (it then reads inactive).
// The setters chain, so a tween is configured where it is made:
// `tweens.To(...).SetEase(Ease::OutBack).SetLink(this)`. Setters on a tween
// that has ended, or on an empty handle, do nothing.
class Tween {
public:
    // Makes an empty handle that refers to no tween.
    Tween() = default;

    // Sets the curve the tween follows from its next step on.
    Tween& SetEase(Ease ease);
    // Tags the tween so that TweenManager::KillById(id) stops it; null means no id.
    Tween& SetId(const void* id);
    // Ties the tween to `target` so that TweenManager::KillLinked(target) stops it.
    Tween& SetLink(const void* target);
    // Sets the action run once, inside Update, right after the end value is set.
    Tween& OnComplete(std::function<void()> action);

    // True until the tween completes or is killed.
    bool IsActive() const;
    // True once the tween has reached its end value; a killed tween never completes.
    bool IsComplete() const;

private:
    friend class TweenManager;
    friend class Sequence;
    explicit Tween(std::shared_ptr<detail::PlayStatus> status) : status_(std::move(status)) {}
    detail::TweenRecord* Record() const;

    std::shared_ptr<detail::PlayStatus> status_;
};

} // namespace platform::tween
