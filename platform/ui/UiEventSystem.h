#pragma once

#include "platform/core/Input.h"
#include "platform/core/Math.h"
#include "platform/scene/Ref.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace platform {

class Component;
class Engine;
class GameObject;
class Graphic;
class InputField;
class PointerHandler;
class RectTransform;

// Gives the UI its pointer and keyboard events, once a frame after the
// Input has been filled: presses, releases, clicks and drags go to the
// widgets under the pointers (see PointerHandler), typed text, IME
// composition, Backspace and Return to the focused input field. It also
// says which pointers the UI holds, so the world's hit areas ignore them: a
// pointer over a raycast-target image or text, or one dragging a widget.
class UiEventSystem {
public:
    explicit UiEventSystem(Engine& engine);

    // Frame phase: lays out the canvases, then delivers this frame's events.
    void Process();
    // True if the UI holds the pointer this frame.
    bool Holds(std::int64_t pointerId) const;
    // The topmost raycast-target graphic at a screen pixel, or null.
    Graphic* Raycast(Vec2 pixel) const;
    // The focused input field, or null.
    InputField* Focused() const { return focused_.Get(); }

private:
    struct PointerState {
        bool down = false;
        bool dragging = false;
        bool holds = false;
        bool seen = false;
        Vec2 pressPosition;
        Vec2 lastPosition;
        Ref<Component> press;
        Ref<Component> drag;
    };
    // A raycast target, in the order raycasts try them, with the scroll
    // views that clip it.
    struct Target {
        Graphic* graphic = nullptr;
        RectTransform* rect = nullptr;
        std::vector<RectTransform*> clips;
    };
    PointerState& StateOf(std::int64_t id);
    void CollectTargets(GameObject& object, std::vector<RectTransform*>& clips);
    // Raycast over the targets gathered once for the frame (again after a
    // handler ran): a frame of many pointers walks the canvases once, not
    // once a pointer.
    Graphic* RaycastTargets(Vec2 pixel);
    void HandlePointer(const Input::Pointer& pointer);
    void HandleKeyboard();
    void HandleWheel();

    Engine& engine_;
    std::unordered_map<std::int64_t, PointerState> states_;
    Ref<InputField> focused_;
    std::vector<Target> targets_;
    bool targetsStale_ = true;
};

} // namespace platform
