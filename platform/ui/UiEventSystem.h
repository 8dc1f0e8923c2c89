// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Input.h"
#include "platform/core/Math.h"
#include "platform/scene/Ref.h"
#include "platform/scene/TreeWatcher.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace platform {

class Button;
class Canvas;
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
// composition, Backspace and Return to the focused input field; while no
// field takes them, Tab (Shift+Tab backwards) moves the keyboard's focus
// over the buttons that can be seen and pressed, in the order the scene
// lists them, and Return or Space clicks the focused one. A press of the
// mouse or a finger, or an arrow key, takes the focus away again, so the
// ring shows only while the keyboard is being used. It also
// says which pointers the UI holds, so the world's hit areas ignore them: a
// pointer over a raycast-target image or text, or one dragging a widget.
//
// A frame's pointers are hit-tested against the canvases' raycast targets,
// gathered once however many pointers and objects a frame has, and kept
// from frame to frame while no tree changes; what a handler changes in the
// tree (objects made, shown, hidden, moved, given a component, marked
// destroyed) is gathered again for that part of the tree only, so each
// pointer finds the UI as it stands after the pointers before it. Colours,
// positions and a canvas's sorting order are read as they are at each
// raycast; a graphic whose `raycastTarget` is switched on by a handler,
// with no change to its tree, catches pointers from the next frame.
class UiEventSystem : private TreeWatcher {
public:
    explicit UiEventSystem(Engine& engine);
    UiEventSystem(const UiEventSystem&) = delete;
    UiEventSystem& operator=(const UiEventSystem&) = delete;
    ~UiEventSystem() override;

    // Frame phase: lays out the canvases, then delivers this frame's events.
    void Process();
    // True if the UI holds the pointer this frame.
    bool Holds(std::int64_t pointerId) const;
    // The topmost raycast-target graphic at a screen pixel, or null.
    Graphic* Raycast(Vec2 pixel) const;
    // The focused input field, or null.
    InputField* Focused() const { return focused_.Get(); }
    // The button the keyboard's focus is on, or null.
    Button* KeyboardFocus() const { return keyFocus_.Get(); }
    // The buttons Tab visits now, in order: shown, on screen, pressable.
    std::vector<Button*> FocusableButtons() const;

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
        // Whether it catches pointers this frame: its raycastTarget as the
        // frame began, or as it was gathered again during the frame.
        bool armed = false;
    };
    PointerState& StateOf(std::int64_t id);
    // Adds the raycast targets of `object`'s subtree to `out`, in raycast order.
    static void CollectTargets(GameObject& object, std::vector<RectTransform*>& clips,
                               std::vector<Target>& out);
    // Raycast over the targets gathered for the frame and kept up to date
    // since: a frame of many pointers walks the canvases once, not once a
    // pointer, nor once a change.
    Graphic* RaycastTargets(Vec2 pixel);
    // Walks every canvas for its targets; from now until the end of the
    // frame's events, changes to the tree are taken note of.
    void GatherTargets();
    // At the start of a frame: keeps the targets of the frames before when
    // no tree has changed since, armed as their graphics now say, and
    // takes note of changes from now on; else they are gathered afresh.
    void BeginFrameTargets();
    // Brings the targets up to date with the changes noted since.
    void UpdateTargets();
    // Replaces what the targets hold of `object`'s subtree with what it holds now.
    void GatherAgain(GameObject& object);
    // The canvases' roots, in raycast order (the top one first), into `roots`.
    void CanvasRoots(std::vector<GameObject*>& roots) const;
    // The place of `root` in canvasRoots_, or its size when it is none of them.
    std::size_t CanvasRank(const GameObject& root) const;
    // Whether a raycast tries `a` before `b`, neither inside the other's
    // subtree or one inside the other.
    bool RaycastsFirst(const GameObject& a, const GameObject& b) const;
    void SubtreeChanged(GameObject& object) override;
    void Freeing(GameObject& object) override;
    void HandlePointer(const Input::Pointer& pointer);
    void HandleKeyboard();
    // Tab, Return and Space for the buttons, when no input field has them.
    void HandleButtonKeys();
    void SetKeyboardFocus(Button* button);
    void HandleWheel();

    Engine& engine_;
    std::unordered_map<std::int64_t, PointerState> states_;
    Ref<InputField> focused_;
    Ref<Button> keyFocus_;
    std::vector<Target> targets_;
    // The frame's pointers, copied: a handler may change the input.
    std::vector<Input::Pointer> pointers_;
    // The canvases' roots the targets were gathered or last sorted with.
    std::vector<GameObject*> canvasRoots_;
    // UpdateTargets' look at the roots as they stand.
    std::vector<GameObject*> rootsNow_;
    bool targetsStale_ = true;
    // The scenes' tree version the targets were last brought up to date at.
    std::uint64_t targetsVersion_ = 0;
    // Between the frame's gathering and the end of its events.
    bool watching_ = false;
    // A pointer's events may have run code since the targets were updated.
    bool handlersRan_ = false;
    // Objects whose subtrees changed since, to be gathered again.
    std::vector<GameObject*> changed_;
    // CanvasRoots' list of the canvases, kept for its room.
    mutable std::vector<Canvas*> canvases_;
    // Paths from the root, used by RaycastsFirst.
    mutable std::vector<const GameObject*> pathA_;
    mutable std::vector<const GameObject*> pathB_;
};

} // namespace platform
