// SPDX-License-Identifier: MIT
#pragma once

#include "platform/tween/PlayStatus.h"
#include "platform/tween/Tween.h"

#include <functional>
#include <memory>

namespace platform::tween {

namespace detail {
struct SequenceRecord;
}

// A handle on a sequence of a TweenManager: tweens appended to it play one
// after another, each starting when the one before completes and taking over
// the time that one left unused in the frame. Its completion action runs right
// after its last tween's, in the same Update. Like Tween, it is a small
// copyable handle that reads inactive once the sequence has ended.
class Sequence {
public:
    // Makes an empty handle that refers to no sequence.
    Sequence() = default;

    // Adds `tween` as the last step; the tween then plays only as part of the
    // sequence. It must be fresh (not yet advanced) and in no other sequence.
    Sequence& Append(Tween tween);
    // Tags the sequence so that TweenManager::KillById(id) stops it; null means no id.
    Sequence& SetId(const void* id);
    // Ties the sequence to `target` so that TweenManager::KillLinked(target) stops it.
    Sequence& SetLink(const void* target);
    // Sets the action run once, inside Update, right after the last step completes.
    Sequence& OnComplete(std::function<void()> action);

    // True until the sequence completes or is killed.
    bool IsActive() const;
    // True once every step has completed; a killed sequence never completes.
    bool IsComplete() const;

private:
    friend class TweenManager;
    explicit Sequence(std::shared_ptr<detail::PlayStatus> status) : status_(std::move(status)) {}
    detail::SequenceRecord* Record() const;

    std::shared_ptr<detail::PlayStatus> status_;
};

} // namespace platform::tween
