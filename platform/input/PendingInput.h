// SPDX-License-Identifier: MIT
#pragma once

#include "platform/input/InputEvent.h"

#include <utility>
#include <vector>

namespace platform {

// Input that the game itself makes on the player's behalf, to be handled as
// if the window had reported it: the keyboard's cursor on the board presses,
// moves and lifts a finger of its own through it. An engine service
// (engine.services.Get<PendingInput>()); the simulation takes what waits at
// the start of its next step and queues it behind the window's and the
// script's events, so it reaches the UI, the world's hit areas, the round's
// recording and its replay exactly as a finger's events do.
class PendingInput {
public:
    // Queues one event for the next step.
    void Push(InputEvent event) { events_.push_back(std::move(event)); }
    // What waits, oldest first; the list is left empty.
    std::vector<InputEvent> Take() { return std::exchange(events_, {}); }
    bool Empty() const { return events_.empty(); }

private:
    std::vector<InputEvent> events_;
};

} // namespace platform
