#include "platform/input/InputQueue.h"

#include <algorithm>
#include <string>
#include <vector>

namespace platform {

void InputQueue::Apply(Input& input) {
    std::vector<std::int64_t> pressed;
    std::vector<std::int64_t> released;
    std::vector<std::string> keysDown;
    std::vector<std::string> keysUp;
    auto has = [](const auto& list, const auto& value) {
        return std::find(list.begin(), list.end(), value) != list.end();
    };
    while (!queue_.empty()) {
        const InputEvent& e = queue_.front();
        switch (e.kind) {
        case InputEvent::Kind::PointerDown:
            if (has(released, e.pointer)) {
                return;
            }
            pressed.push_back(e.pointer);
            if (e.pointer == Input::kMouse) {
                input.MouseDown(e.position);
            } else {
                input.FingerDown(e.pointer, e.position);
            }
            break;
        case InputEvent::Kind::PointerMove:
            if (e.pointer == Input::kMouse) {
                input.MouseMove(e.position);
            } else {
                input.FingerMove(e.pointer, e.position);
            }
            break;
        case InputEvent::Kind::PointerUp:
            if (has(pressed, e.pointer)) {
                return;
            }
            released.push_back(e.pointer);
            if (e.pointer == Input::kMouse) {
                input.MouseUp(e.position);
            } else {
                input.FingerUp(e.pointer, e.position);
            }
            break;
        case InputEvent::Kind::KeyDown:
            if (has(keysUp, e.text)) {
                return;
            }
            keysDown.push_back(e.text);
            input.KeyDown(e.text);
            break;
        case InputEvent::Kind::KeyUp:
            if (has(keysDown, e.text)) {
                return;
            }
            keysUp.push_back(e.text);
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
        }
        queue_.pop_front();
    }
}

} // namespace platform
