// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// One thing the player did, as the window or a script reports it, before it
// is applied to the frame's Input. Pointer ids are Input::kMouse for the mouse
// and small non-negative numbers for fingers.
struct InputEvent {
    enum class Kind {
        PointerDown,
        PointerMove,
        PointerUp,
        KeyDown,
        KeyUp,
        Text,
        Composition,
        Wheel,
        // The window lost the focus or was hidden (a phone call, another
        // tab), and got it back.
        FocusLost,
        FocusGained
    };

    Kind kind = Kind::PointerMove;
    std::int64_t pointer = 0;
    // Screen pixels, y down; for Wheel, position.y is the wheel's turn in
    // notches, positive away from the player (scrolling up).
    Vec2 position;
    // Key name for key events; UTF-8 text for text and composition.
    std::string text;
    // For pointer events: the scene point the world judges it at, when the
    // game fixed one; else the camera maps `position`.
    std::optional<Vec2> world;
};

} // namespace platform
