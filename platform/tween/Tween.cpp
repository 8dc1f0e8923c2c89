// SPDX-License-Identifier: MIT
#include "platform/tween/Tween.h"

#include "platform/tween/TweenManager.h"

namespace platform::tween {

// Finds the tween's record anew for each setter instead of holding a pointer, which would dangle
// when the manager's list grows or is compacted. The queries need only the shared status, which
// the manager marks as ended even when it is destroyed.
detail::TweenRecord* Tween::Record() const {
    if (!status_ || !status_->manager || status_->state != detail::PlayState::Playing) {
        return nullptr;
    }
    return &status_->manager->RecordOf(*status_);
}

Tween& Tween::SetEase(Ease ease) {
    if (auto* record = Record()) {
        record->ease = ease;
    }
    return *this;
}

Tween& Tween::SetId(const void* id) {
    if (auto* record = Record()) {
        record->id = id;
    }
    return *this;
}

Tween& Tween::SetLink(const void* target) {
    if (auto* record = Record()) {
        // Goes through the manager to keep its per-target counts right; KillLinked skips targets
        // that have no count.
        status_->manager->Relink(record->link, target);
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> action) {
    if (auto* record = Record()) {
        record->onComplete = std::move(action);
    }
    return *this;
}

bool Tween::IsActive() const {
    return status_ && status_->state == detail::PlayState::Playing;
}

bool Tween::IsComplete() const {
    return status_ && status_->state == detail::PlayState::Complete;
}

} // namespace platform::tween
