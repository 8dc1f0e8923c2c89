// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace platform {

class InputQueue;

// Turns the window's SDL events into the game's input events: the mouse's
// primary button, motion and wheel, fingers (numbered from 0 as phones
// number touches, lowest free number first), keys by SDL's names (the
// phone's back key arrives as "Escape"), typed text and IME composition.
// SDL's mouse events made from touches are left out: fingers come as
// themselves. What concerns the window itself (closing it, F11) is reported
// to the caller rather than queued.
class SdlInput {
public:
    // What the window asked of the program during one Poll.
    struct WindowRequests {
        bool quit = false;
        bool toggleFullscreen = false;
    };

    // Reads every pending SDL event. `pixelRatio` turns window coordinates
    // (the mouse's) into drawable pixels; `screenSize` is the drawable size
    // in pixels, which fingers' 0..1 positions are scaled to.
    WindowRequests Poll(InputQueue& queue, Vec2 pixelRatio, Vec2 screenSize);

    // Turns the platform's text input (and its on-screen keyboard or IME) on
    // while a text field has the focus; calls SDL only when it changes.
    void SetTextInput(bool on);

private:
    // The game's number for an SDL finger; a lifted finger's number is free again.
    std::int64_t FingerId(std::int64_t sdlFinger, bool lift);

    std::unordered_map<std::int64_t, std::int64_t> fingers_;
    // Numbers given back by lifted fingers, and the next never-used one.
    std::vector<std::int64_t> freeIds_;
    std::int64_t nextId_ = 0;
    bool textInputOn_ = false;
};

} // namespace platform
