// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

namespace platform {

class CompositeDisposable;

// The link between a handle and work that can end by itself: a one-shot timer
// that fired, a paced series that stopped, a stream that completed, a routine
// that returned. The work notifies the signal when it ends; if the handle sits
// in a CompositeDisposable then, that owner drops and disposes it at once, so
// a finished member, and what it captured, does not stay until the owner ends.
// The producer shares the signal with the handle through a shared_ptr (see the
// Disposable constructor that takes one).
class EndSignal {
public:
    EndSignal() = default;
    EndSignal(const EndSignal&) = delete;
    EndSignal& operator=(const EndSignal&) = delete;

    // Marks the work ended and tells the owner holding the handle, if any; later calls do nothing.
    void Notify();
    // True once notified.
    bool Ended() const { return ended_; }

private:
    friend class CompositeDisposable;

    // The owner list holding the handle, and the handle's place in it; kept by that owner.
    CompositeDisposable* owner_ = nullptr;
    std::size_t slot_ = 0;
    bool ended_ = false;
};

} // namespace platform
