// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// What the player did this frame, as the frame loop sees it: every pointer
// (the mouse and each finger) with its screen position in pixels, the keys,
// and the text typed. The window or the script fills it at the start of a
// frame; components read it during the frame.
class Input {
public:
    enum class Phase { Began, Moved, Stationary, Ended, Canceled };
    // The mouse is pointer kMouse; fingers have their own ids.
    static constexpr std::int64_t kMouse = -1;
    // The finger the keyboard's cursor on the board presses (PendingInput):
    // a finger like any other, whose id no device gives.
    static constexpr std::int64_t kKeyboardFinger = -2;

    struct Pointer {
        std::int64_t id = kMouse;
        Vec2 position; // screen pixels, y down
        Phase phase = Phase::Stationary;
        bool down = false; // pressed (a finger is always down while it exists)
        // The scene point the world judges the pointer at, when the game
        // fixed one (a recorded round's, on its grid); else the camera maps
        // `position`.
        std::optional<Vec2> world;
        bool isMouse() const { return id == kMouse; }
    };

    // Pointers seen this frame: fingers in the order they came down, then the mouse.
    const std::vector<Pointer>& Pointers() const { return pointers_; }
    // The fingers only, in platform touch order.
    std::vector<Pointer> Touches() const;
    // True if the primary mouse button went down this frame.
    bool MouseButtonDown() const { return mouseDownThisFrame_; }
    bool MouseButtonHeld() const { return mouseHeld_; }
    Vec2 MousePosition() const { return mousePosition_; }
    bool MouseSeen() const { return mouseSeen_; }

    // Keys by name ("Escape", "F11", "Return", "Backspace", "Left", ...).
    bool KeyHeld(std::string_view key) const { return !held_.empty() && Holds(held_, key); }
    bool KeyPressed(std::string_view key) const {
        return !pressed_.empty() && Holds(pressed_, key);
    }
    // UTF-8 text typed this frame, and the IME composition in progress.
    const std::string& TextTyped() const { return text_; }
    const std::string& Composition() const { return composition_; }
    // How far the mouse wheel turned this frame, in notches; positive scrolls up.
    float WheelDelta() const { return wheel_; }
    // Whether the window has the focus and is shown, and whether that
    // changed this frame (a change to what it already was is none).
    bool Focused() const { return focused_; }
    bool FocusLost() const { return focusLost_; }
    bool FocusGained() const { return focusGained_; }

    // --- Writers, used by the window and the script player ---

    // Drops per-frame flags; pointers that ended last frame are removed.
    void BeginFrame();
    void FingerDown(std::int64_t id, Vec2 position);
    void FingerMove(std::int64_t id, Vec2 position);
    void FingerUp(std::int64_t id, Vec2 position);
    void MouseMove(Vec2 position);
    void MouseDown(Vec2 position);
    void MouseUp(Vec2 position);
    // Sets the scene point of pointer `id` (after its event above), or clears it.
    void SetWorld(std::int64_t id, std::optional<Vec2> world);
    void KeyDown(const std::string& key);
    void KeyUp(const std::string& key);
    void Text(const std::string& utf8) { text_ += utf8; }
    void SetComposition(const std::string& utf8) { composition_ = utf8; }
    void Wheel(float notches) { wheel_ += notches; }
    void SetFocused(bool focused) {
        if (focused != focused_) {
            focused_ = focused;
            (focused ? focusGained_ : focusLost_) = true;
        }
    }

private:
    static bool Holds(const std::vector<std::string>& keys, std::string_view key);
    Pointer* FindPointer(std::int64_t id);
    Pointer& MousePointer();
    void Reindex();

    std::vector<Pointer> pointers_;
    // Where each pointer id sits in pointers_, so an event's lookup does not
    // grow with the fingers down.
    std::unordered_map<std::int64_t, std::size_t> index_;
    std::vector<std::string> held_;
    std::vector<std::string> pressed_;
    std::string text_;
    std::string composition_;
    Vec2 mousePosition_;
    float wheel_ = 0.0f;
    bool mouseDownThisFrame_ = false;
    bool mouseHeld_ = false;
    bool mouseSeen_ = false;
    bool focused_ = true;
    bool focusLost_ = false;
    bool focusGained_ = false;
};

} // namespace platform
