/*
 * Turns pointers, wheel and keyboard into calls on widgets. Process lays out the canvases, runs
 * each pointer through a press, drag and release state kept per pointer id, then serves the wheel
 * and last the focused field, so a field focused by a click can get text typed in that same frame.
 * Hit tests go against the drawing order, and the topmost graphic leads upwards to the nearest
 * component that wants the event. Pointers share one list of targets, gathered again after a
 * handler may have changed the scene.
 */
#include "platform/ui/UiEventSystem.h"

#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

#include <cmath>

namespace platform {

namespace {

// A press that moves this many pixels becomes a drag when the widget under
// it does not drag itself.
constexpr float kDragThreshold = 12.0f;
// Canvas units one notch of the mouse wheel scrolls.
constexpr float kWheelNotch = 120.0f;

// Children are tried before their parent and later siblings before earlier ones, the reverse of
// drawing, so the first hit is the topmost. An object without a RectTransform cannot be hit, but
// its children can. CollectTargets follows the same rules, so a change to one belongs in both.
Graphic* RaycastObject(GameObject& object, Vec2 pixel) {
    if (!object.ActiveSelf()) {
        return nullptr;
    }
    auto* rect = object.GetComponent<RectTransform>();
    // A scroll view hides, and so does not hit, what lies outside it.
    if (object.GetComponent<ScrollView>() && rect && !rect->ContainsScreenPoint(pixel)) {
        return nullptr;
    }
    const auto& children = object.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (Graphic* hit = RaycastObject(**it, pixel)) {
            return hit;
        }
    }
    if (!rect) {
        return nullptr;
    }
    Graphic* g = object.GetComponent<Graphic>();
    if (g && g->raycastTarget && g->color.a > 0.0f && rect->ContainsScreenPoint(pixel)) {
        return g;
    }
    return nullptr;
}

// The nearest component from `object` upwards whose handler wants this.
Component* FindHandler(GameObject* object, bool drag) {
    // Press and drag are looked up separately and may end at different components. An interactable
    // slider inside a scroll view wants both, and so keeps the drag from the view. Within one
    // object the first willing component wins; a null start gives null.
    for (GameObject* o = object; o; o = o->Parent()) {
        for (const auto& c : o->Components()) {
            auto* h = dynamic_cast<PointerHandler*>(c.get());
            if (h && c->IsActiveAndEnabled() && (drag ? h->WantsDrag() : h->WantsPress())) {
                return c.get();
            }
        }
    }
    return nullptr;
}

PointerHandler* HandlerOf(const Ref<Component>& ref) { return dynamic_cast<PointerHandler*>(ref.Get()); }

// Lets a release over a child, such as a label inside a button, count as one over the button.
bool IsWithin(GameObject* object, const Component* target) {
    for (GameObject* o = object; o; o = o->Parent()) {
        if (o == &target->Object()) {
            return true;
        }
    }
    return false;
}

} // namespace

UiEventSystem::UiEventSystem(Engine& engine) : engine_(engine) {}

void UiEventSystem::CollectTargets(GameObject& object, std::vector<RectTransform*>& clips) {
    if (!object.ActiveSelf()) {
        return;
    }
    auto* rect = object.GetComponent<RectTransform>();
    const bool clipping = rect && object.GetComponent<ScrollView>();
    if (clipping) {
        clips.push_back(rect);
    }
    const auto& children = object.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CollectTargets(**it, clips);
    }
    if (rect) {
        Graphic* g = object.GetComponent<Graphic>();
        if (g && g->raycastTarget && g->color.a > 0.0f) {
            // The target gets its own copy of the clips, since the shared list changes as the walk
            // goes on. In nested scroll views it holds both viewports, and RaycastTargets needs
            // the pixel inside each.
            targets_.push_back({g, rect, clips});
        }
    }
    // Undoes the push above, so siblings of the scroll view are not clipped by it.
    if (clipping) {
        clips.pop_back();
    }
}

Graphic* UiEventSystem::RaycastTargets(Vec2 pixel) {
    if (targetsStale_) {
        targets_.clear();
        std::vector<RectTransform*> clips;
        const std::vector<Canvas*> canvases = CanvasesInDrawOrder(engine_);
        // Starting with the canvas drawn last makes the first target that contains the pixel the
        // topmost one.
        for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
            CollectTargets((*it)->Object(), clips);
        }
        targetsStale_ = false;
    }
    for (const Target& t : targets_) {
        bool inside = t.rect->ContainsScreenPoint(pixel);
        for (const RectTransform* clip : t.clips) {
            inside = inside && clip->ContainsScreenPoint(pixel);
        }
        if (inside) {
            return t.graphic;
        }
    }
    return nullptr;
}

Graphic* UiEventSystem::Raycast(Vec2 pixel) const {
    const std::vector<Canvas*> canvases = CanvasesInDrawOrder(engine_);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        if (Graphic* hit = RaycastObject((*it)->Object(), pixel)) {
            return hit;
        }
    }
    return nullptr;
}

bool UiEventSystem::Holds(std::int64_t pointerId) const {
    auto it = states_.find(pointerId);
    return it != states_.end() && it->second.holds;
}

// Makes a fresh, released state when an id first appears. The reference survives later insertions,
// as an unordered_map does not move its elements.
UiEventSystem::PointerState& UiEventSystem::StateOf(std::int64_t id) {
    return states_[id];
}

void UiEventSystem::Process() {
    LayoutCanvases(engine_);
    targetsStale_ = true;
    for (auto& [id, s] : states_) {
        s.seen = false;
    }
    const std::vector<Input::Pointer> pointers = engine_.input.Pointers();
    for (const Input::Pointer& p : pointers) {
        HandlePointer(p);
    }
    // A finger gone without an Ended event (a scene load dropped it) lets go.
    std::erase_if(states_, [](const auto& entry) { return !entry.second.seen; });
    HandleWheel();
    HandleKeyboard();
}

void UiEventSystem::HandleWheel() {
    const float notches = engine_.input.WheelDelta();
    if (notches == 0.0f) {
        return;
    }
    // The wheel scrolls the scroll view under the mouse, a notch at a time.
    Graphic* hit = Raycast(engine_.input.MousePosition());
    for (GameObject* o = hit ? &hit->Object() : nullptr; o; o = o->Parent()) {
        if (auto* view = o->GetComponent<ScrollView>(); view && view->IsActiveAndEnabled()) {
            // A delta of 1 at offset 300 asks for 180, a delta of -1 for 420. The innermost
            // enabled view takes the wheel, and outer ones stay put.
            view->SetScrollOffset(view->ScrollOffset() - notches * kWheelNotch);
            return;
        }
    }
}

void UiEventSystem::HandlePointer(const Input::Pointer& pointer) {
    PointerState& s = StateOf(pointer.id);
    s.seen = true;
    const bool ended = pointer.phase == Input::Phase::Ended || pointer.phase == Input::Phase::Canceled;
    const bool down = pointer.down && !ended;
    PointerEventData e;
    e.pointerId = pointer.id;
    e.position = pointer.position;
    e.pressPosition = s.pressPosition;
    // Zero on the first frame of a press, so the jump to the press position is not taken for
    // movement.
    e.delta = s.down ? pointer.position - s.lastPosition : Vec2{};

    Graphic* hit = RaycastTargets(pointer.position);
    GameObject* hitObject = hit ? &hit->Object() : nullptr;
    // A handler may change what is under the pointers (show, hide, move a
    // widget): the next pointer's raycast then looks afresh.
    const bool handled = (down != s.down) || s.dragging || (down && s.drag.Get());

    if (down && !s.down) {
        s.pressPosition = pointer.position;
        e.pressPosition = pointer.position;
        Component* press = FindHandler(hitObject, false);
        Component* drag = FindHandler(hitObject, true);
        InputField* focused = focused_.Get();
        // Pressing anything but the focused field, empty space included, ends its edit before the
        // new widget hears of the press.
        if (focused && press != focused) {
            focused_ = {};
            focused->DeactivateInputField();
        }
        s.press = GameObject::MakeRef(press);
        s.drag = GameObject::MakeRef(drag);
        s.dragging = false;
        if (PointerHandler* h = HandlerOf(s.press)) {
            h->OnPointerDown(e);
        }
    } else if (down && s.down && (e.delta.x != 0.0f || e.delta.y != 0.0f)) {
        if (!s.dragging && s.drag.Get()) {
            const Vec2 moved = pointer.position - s.pressPosition;
            const bool sameWidget = s.drag.Get() == s.press.Get();
            // A widget that takes both press and drag follows the first movement. Otherwise the
            // distance from the press point decides: (8, 8) is about 11.3 pixels and still a
            // press, (9, 8) about 12.04 and a drag.
            if (sameWidget || std::hypot(moved.x, moved.y) >= kDragThreshold) {
                s.dragging = true;
                if (!sameWidget) {
                    if (PointerHandler* h = HandlerOf(s.press)) {
                        h->OnPressCancelled();
                    }
                    // With no press target left, the later release sends neither OnPointerUp nor
                    // OnPointerClick, so dragging a list by one of its buttons does not click it.
                    s.press = {};
                }
                if (PointerHandler* h = HandlerOf(s.drag)) {
                    h->OnBeginDrag(e);
                }
            }
        }
        // Also runs right after OnBeginDrag, so the movement that starts a drag is delivered too.
        if (s.dragging) {
            if (PointerHandler* h = HandlerOf(s.drag)) {
                h->OnDrag(e);
            }
        }
    } else if (!down && s.down) {
        if (s.dragging) {
            if (PointerHandler* h = HandlerOf(s.drag)) {
                h->OnEndDrag(e);
            }
        }
        if (PointerHandler* h = HandlerOf(s.press)) {
            Component* target = s.press.Get();
            h->OnPointerUp(e);
            if (hitObject && IsWithin(hitObject, target) && s.press.Get()) {
                h->OnPointerClick(e);
                if (auto* field = dynamic_cast<InputField*>(target); field && field->IsFocused()) {
                    focused_ = GameObject::MakeRef(field);
                }
            }
        }
        s.press = {};
        s.drag = {};
        s.dragging = false;
    }
    s.down = down;
    s.lastPosition = pointer.position;
    // Hovering over a raycast target holds the pointer too; a running drag holds it even off every
    // graphic.
    s.holds = hit != nullptr || (down && s.dragging);
    if (handled) {
        targetsStale_ = true;
    }
}

void UiEventSystem::HandleKeyboard() {
    // A field focused from code (ActivateInputField) takes the keyboard as a
    // clicked one does; the one it replaces ends its edit.
    for (Component* c : engine_.scenes.ComponentsOfExactType<InputField>()) {
        auto* candidate = static_cast<InputField*>(c);
        if (candidate != focused_.Get() && candidate->IsFocused() && candidate->IsActiveAndEnabled()) {
            if (InputField* previous = focused_.Get()) {
                previous->DeactivateInputField();
            }
            focused_ = GameObject::MakeRef(candidate);
            break;
        }
    }
    InputField* field = focused_.Get();
    if (!field) {
        return;
    }
    // A field that lost focus or was disabled elsewhere is dropped before this frame's keys reach
    // it.
    if (!field->IsFocused() || !field->IsActiveAndEnabled()) {
        focused_ = {};
        return;
    }
    const Input& input = engine_.input;
    // Backspace goes first, then typed text, then Return, so text typed in the same frame as
    // Return is handed over before the edit ends.
    if (input.KeyPressed("Backspace")) {
        field->Backspace();
    }
    field->Type(input.TextTyped());
    field->SetComposition(input.Composition());
    if (input.KeyPressed("Return") || input.KeyPressed("Keypad Enter")) {
        focused_ = {};
        field->DeactivateInputField();
    }
}

} // namespace platform
