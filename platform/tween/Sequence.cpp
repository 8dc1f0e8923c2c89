// SPDX-License-Identifier: MIT
#include "platform/tween/Sequence.h"

#include "platform/tween/TweenManager.h"

#include <cassert>

namespace platform::tween {

// Looks up the sequence's record through the shared status on each call, since the manager may
// move records between calls. The setters write to that record and do nothing once the sequence
// has ended or the handle is empty. The two queries read only the status, so they need neither
// record nor manager.
detail::SequenceRecord* Sequence::Record() const {
    if (!status_ || !status_->manager || status_->state != detail::PlayState::Playing) {
        return nullptr;
    }
    return &status_->manager->SequenceOf(*status_);
}

Sequence& Sequence::Append(Tween tween) {
    detail::SequenceRecord* sequence = Record();
    detail::TweenRecord* record = tween.Record();
    assert((!sequence || !record || status_->manager == tween.status_->manager) &&
           "a sequence takes only tweens of its own manager");
    assert((!record || (record->fresh && !record->owned)) &&
           "append a tween before it first advances, and to one sequence only");
    // Repeats the asserted conditions because asserts vanish when NDEBUG is defined; a refused
    // tween stays as it was.
    if (!sequence || !record || status_->manager != tween.status_->manager || !record->fresh ||
        record->owned) {
        return *this;
    }
    // Owned tweens are skipped by the manager's standalone walk, so from here on only
    // AdvanceSequence steps this one. The back reference lets killing the step stop the sequence
    // too.
    record->owned = true;
    record->sequence = status_;
    sequence->steps.push_back(tween.status_);
    return *this;
}

Sequence& Sequence::SetId(const void* id) {
    if (auto* sequence = Record()) {
        sequence->id = id;
    }
    return *this;
}

Sequence& Sequence::SetLink(const void* target) {
    if (auto* sequence = Record()) {
        status_->manager->Relink(sequence->link, target);
    }
    return *this;
}

Sequence& Sequence::OnComplete(std::function<void()> action) {
    if (auto* sequence = Record()) {
        sequence->onComplete = std::move(action);
    }
    return *this;
}

bool Sequence::IsActive() const {
    return status_ && status_->state == detail::PlayState::Playing;
}

bool Sequence::IsComplete() const {
    return status_ && status_->state == detail::PlayState::Complete;
}

} // namespace platform::tween
