// SPDX-License-Identifier: MIT
#include "platform/input/InputQueue.h"

#include <string>
#include <unordered_set>

namespace platform {

// Drains the queue from the front into the Input and returns at the first event that clashes with
// one already applied in this call. The sets and the focus flag hold what this call has applied;
// they start afresh each time, so the event that stopped one call is the first to pass in the
// next. Moves, text, composition and wheel events never stop the drain.
void InputQueue::Apply(Input& input) {
    // Sets, so a frame of many fingers costs no more than its events.
    std::unordered_set<std::int64_t> pressed;
    std::unordered_set<std::int64_t> released;
    std::unordered_set<std::string> keysDown;
    std::unordered_set<std::string> keysUp;
    // A focus lost and got back in one step are seen in two, as a press and its release are.
    bool focusChanged = false;
    auto has = [](const auto& set, const auto& value) { return set.contains(value); };
    while (!queue_.empty()) {
        const InputEvent& e = queue_.front();
        switch (e.kind) {
        case InputEvent::Kind::PointerDown:
            // With down, up, down queued for pointer 1, the first call applies the down and stops
            // at the up, which finds 1 in pressed; the second applies the up and stops here at the
            // last down.
            if (has(released, e.pointer)) {
                return;
            }
            pressed.insert(e.pointer);
            if (e.pointer == Input::kMouse) {
                input.MouseDown(e.position);
            } else {
                input.FingerDown(e.pointer, e.position);
            }
            input.SetWorld(e.pointer, e.world);
            break;
        case InputEvent::Kind::PointerMove:
            if (e.pointer == Input::kMouse) {
                input.MouseMove(e.position);
            } else {
                input.FingerMove(e.pointer, e.position);
            }
            input.SetWorld(e.pointer, e.world);
            break;
        case InputEvent::Kind::PointerUp:
            if (has(pressed, e.pointer)) {
                return;
            }
            released.insert(e.pointer);
            if (e.pointer == Input::kMouse) {
                input.MouseUp(e.position);
            } else {
                input.FingerUp(e.pointer, e.position);
            }
            input.SetWorld(e.pointer, e.world);
            break;
        case InputEvent::Kind::KeyDown:
            // An earlier down of the same key does not block this one, so repeated downs pass in
            // one call.
            if (has(keysUp, e.text)) {
                return;
            }
            keysDown.insert(e.text);
            input.KeyDown(e.text);
            break;
        case InputEvent::Kind::KeyUp:
            if (has(keysDown, e.text)) {
                return;
            }
            keysUp.insert(e.text);
            input.KeyUp(e.text);
            break;
        case InputEvent::Kind::Text:
            input.Text(e.text);
            input.SetComposition("");
            break;
        case InputEvent::Kind::Composition:
            input.SetComposition(e.text);
            break;
        case InputEvent::Kind::Wheel:
            input.Wheel(e.position.y);
            break;
        case InputEvent::Kind::FocusLost:
        case InputEvent::Kind::FocusGained:
            if (focusChanged) {
                return;
            }
            focusChanged = true;
            input.SetFocused(e.kind == InputEvent::Kind::FocusGained);
            break;
        }
        // Reached only once the event is applied: a return above leaves it at the front for the
        // next call. The reference e dies here.
        queue_.pop_front();
    }
}

} // namespace platform
