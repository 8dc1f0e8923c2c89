// SPDX-License-Identifier: MIT
#pragma once

#include "platform/input/InputEvent.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tileback {

// One scripted event and the game time it is due.
struct ScriptEvent {
    double time = 0.0;
    platform::InputEvent event;
    int line = 0;
    // For "tap NAME": the object whose centre the primary pointer presses
    // and releases, found when the tap is due; `event` is then unused.
    std::string tapName;
};

// Timed input for headless runs and tests, read from a small text format
// (README, "Scripted input"): one event a line, "TIME VERB ARGS", times in
// game seconds and never going back, '#' starting a comment.
//     0.50 down 1 270 480     finger 1 (or "mouse") presses at pixel (270, 480)
//     0.55 move 1 300 480
//     0.60 up 1               lifts where it is (or "up 1 X Y")
//     1.00 key Escape         press, released in the next frame
//     1.00 keydown Left / keyup Left
//     1.20 text 名前          text typed (an IME result)
//     1.10 compose なま       the IME composition in progress ("compose" alone ends it)
//     1.30 wheel -1           the mouse wheel turns a notch toward the player
//     2.00 tap Start          the mouse clicks the centre of the active object "Start"
//     3.00 focus out          the window loses the focus or is hidden ("focus in": back)
struct Script {
    std::vector<ScriptEvent> events;
    // Where the script came from, for messages ("clicks.txt").
    std::string origin = "script";
};

// What a script may hold: a regular file of at most kMaxScriptBytes, UTF-8
// text, times from 0 to kMaxScriptTime seconds, finger numbers from 0 to
// kMaxScriptFinger, pixel coordinates within ±kMaxScriptPixel, and wheel
// turns within ±kMaxScriptNotches.
inline constexpr std::size_t kMaxScriptBytes = 1u << 20;
inline constexpr double kMaxScriptTime = 1e6;
inline constexpr std::int64_t kMaxScriptFinger = 2147483647;
inline constexpr double kMaxScriptPixel = 100000.0;
inline constexpr double kMaxScriptNotches = 100.0;

// A malformed script: "FILE:LINE: what is wrong".
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads a script; `origin` names it in messages. Throws ScriptError.
Script ParseScript(const std::string& text, const std::string& origin = "script");
// Reads a script file; throws ScriptError if it is no regular file, is
// larger than kMaxScriptBytes, cannot be read or is malformed.
Script LoadScript(const std::string& path);

} // namespace tileback
