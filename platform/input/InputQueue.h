// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Input.h"
#include "platform/input/InputEvent.h"

#include <deque>

namespace platform {

// Events waiting to reach the Input, in the order they happened. Apply() puts
// the waiting events into this frame's Input, but stops before an event that
// would hide an earlier one of the same frame: a press and release of one
// pointer or key in a single frame would leave no trace of the press, so the
// release and everything after it wait for the next frame. Nothing is lost
// and the order is kept.
class InputQueue {
public:
    void Push(InputEvent event) { queue_.push_back(std::move(event)); }
    // Applies the events that fit into this frame; call after Input::BeginFrame().
    void Apply(Input& input);
    bool Empty() const { return queue_.empty(); }
    std::size_t Size() const { return queue_.size(); }
    // The waiting event at `index` (0 is the oldest).
    InputEvent& At(std::size_t index) { return queue_[index]; }

private:
    std::deque<InputEvent> queue_;
};

} // namespace platform
