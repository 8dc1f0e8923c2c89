// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Disposable.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace platform {

// A list of listeners without arguments, called in the order they were added.
// Add returns the handle that removes the listener again, so a listener ends
// with its owner: keep the handle, or hand it to the owner's lifetime with
// AddTo. Handles do not keep the event alive and may outlive it; disposing one
// then does nothing.
//
// Raising calls, in the order added, the listeners present when the raise
// begins. A listener removed during a raise before its turn is not called;
// one added during a raise is first called by the next raise. A listener may
// raise the event again: that inner raise runs to its end first. A listener
// that throws does not rob the others: every listener of the raise is called,
// then the first exception is rethrown.
class Event {
    struct State;

public:
    using Listener = std::function<void()>;

    // The listeners present at one moment, to be called later: a countdown
    // takes them when it starts and calls them when it ends. Copies are cheap;
    // a snapshot may outlive its event.
    class Snapshot {
    public:
        // Calls those of its listeners still present, as Event::Raise does.
        void Raise() const;

    private:
        friend class Event;
        Snapshot(std::weak_ptr<State> state, std::uint64_t last)
            : state_(std::move(state)), last_(last) {}

        std::weak_ptr<State> state_;
        std::uint64_t last_; // the newest listener taken
    };

    Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event();

    // Adds a listener; disposing the handle removes it.
    Disposable Add(Listener listener);
    // Calls the listeners present now.
    void Raise() const;
    // The listeners present now, to be raised later.
    Snapshot TakeSnapshot() const;
    // Number of listeners present.
    std::size_t Count() const;

private:
    // Shared with the handles and snapshots, which hold it weakly, and held by a
    // raise in progress, so a listener may destroy the event's owner.
    std::shared_ptr<State> state_;
};

} // namespace platform
