// SPDX-License-Identifier: MIT
#include "platform/ui/UiEventSystem.h"

#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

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

bool IsWithin(const GameObject& object, const GameObject& ancestor) {
    for (const GameObject* o = &object; o; o = o->Parent()) {
        if (o == &ancestor) {
            return true;
        }
    }
    return false;
}

bool IsWithin(GameObject* object, const Component* target) {
    return IsWithin(*object, target->Object());
}

const GameObject& RootOf(const GameObject& object) {
    const GameObject* root = &object;
    while (root->Parent()) {
        root = root->Parent();
    }
    return *root;
}

} // namespace

UiEventSystem::UiEventSystem(Engine& engine) : engine_(engine) {
    engine_.scenes.AddWatcher(*this);
}

UiEventSystem::~UiEventSystem() {
    engine_.scenes.RemoveWatcher(*this);
}

void UiEventSystem::CollectTargets(GameObject& object, std::vector<RectTransform*>& clips,
                                   std::vector<Target>& out) {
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
        CollectTargets(**it, clips, out);
    }
    if (rect) {
        // A clear graphic is kept: a handler may show it by its colour alone;
        // and so is one that takes no pointers, to be armed in a later frame
        // should it take them then.
        if (Graphic* g = object.GetComponent<Graphic>()) {
            out.push_back({g, rect, clips, g->raycastTarget});
        }
    }
    if (clipping) {
        clips.pop_back();
    }
}

void UiEventSystem::CanvasRoots(std::vector<GameObject*>& roots) const {
    roots.clear();
    CanvasesInDrawOrder(engine_, canvases_);
    for (auto it = canvases_.rbegin(); it != canvases_.rend(); ++it) {
        roots.push_back(&(*it)->Object());
    }
}

std::size_t UiEventSystem::CanvasRank(const GameObject& root) const {
    return static_cast<std::size_t>(std::find(canvasRoots_.begin(), canvasRoots_.end(), &root) -
                                    canvasRoots_.begin());
}

void UiEventSystem::GatherTargets() {
    targets_.clear();
    changed_.clear();
    CanvasRoots(canvasRoots_);
    std::vector<RectTransform*> clips;
    for (GameObject* root : canvasRoots_) {
        CollectTargets(*root, clips, targets_);
    }
    targetsStale_ = false;
    watching_ = true;
    handlersRan_ = false;
}

void UiEventSystem::BeginFrameTargets() {
    watching_ = false;
    if (targetsStale_ || engine_.scenes.TreeVersion() != targetsVersion_) {
        targetsStale_ = true;
        return;
    }
    for (Target& t : targets_) {
        t.armed = t.graphic->raycastTarget;
    }
    changed_.clear();
    watching_ = true;
    // A canvas's sorting order may have changed: UpdateTargets sorts again.
    handlersRan_ = true;
}

bool UiEventSystem::RaycastsFirst(const GameObject& a, const GameObject& b) const {
    auto path = [](const GameObject& o, std::vector<const GameObject*>& out) {
        out.clear();
        for (const GameObject* p = &o; p; p = p->Parent()) {
            out.push_back(p);
        }
        std::reverse(out.begin(), out.end());
    };
    path(a, pathA_);
    path(b, pathB_);
    if (pathA_.front() != pathB_.front()) {
        return CanvasRank(*pathA_.front()) < CanvasRank(*pathB_.front());
    }
    std::size_t i = 1;
    while (i < pathA_.size() && i < pathB_.size() && pathA_[i] == pathB_[i]) {
        ++i;
    }
    // Children are tried before their parent, later siblings before earlier ones.
    if (i == pathA_.size()) {
        return false;
    }
    if (i == pathB_.size()) {
        return true;
    }
    return pathA_[i]->SiblingIndex() > pathB_[i]->SiblingIndex();
}

void UiEventSystem::GatherAgain(GameObject& object) {
    std::erase_if(targets_,
                  [&object](const Target& t) { return IsWithin(t.graphic->Object(), object); });
    // It counts only on shown objects of a canvas, clipped by the scroll
    // views above it.
    std::vector<RectTransform*> clips;
    const GameObject* root = &object;
    for (GameObject* o = object.Parent(); o; o = o->Parent()) {
        if (!o->ActiveSelf()) {
            return;
        }
        auto* rect = o->GetComponent<RectTransform>();
        if (rect && o->GetComponent<ScrollView>()) {
            clips.push_back(rect);
        }
        root = o;
    }
    if (CanvasRank(*root) == canvasRoots_.size()) {
        return;
    }
    std::reverse(clips.begin(), clips.end());
    std::vector<Target> found;
    CollectTargets(object, clips, found);
    // The subtree's targets follow one another in raycast order, and none of
    // the others lies inside it: one place takes them all.
    const auto at = std::partition_point(targets_.begin(), targets_.end(), [&](const Target& t) {
        return RaycastsFirst(t.graphic->Object(), object);
    });
    targets_.insert(at, found.begin(), found.end());
}

void UiEventSystem::UpdateTargets() {
    handlersRan_ = false;
    // A canvas comes, goes or changes places only by a change to its root,
    // gathered again below, or by its sorting order, which a handler may set.
    CanvasRoots(rootsNow_);
    if (rootsNow_ != canvasRoots_) {
        std::swap(canvasRoots_, rootsNow_);
        std::stable_sort(targets_.begin(), targets_.end(),
                         [this](const Target& a, const Target& b) {
                             return CanvasRank(RootOf(a.graphic->Object())) <
                                    CanvasRank(RootOf(b.graphic->Object()));
                         });
    }
    if (changed_.empty()) {
        return;
    }
    std::vector<GameObject*> changed = std::move(changed_);
    changed_.clear();
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    // A subtree inside another that changed is gathered again with it.
    const std::unordered_set<const GameObject*> set(changed.begin(), changed.end());
    for (GameObject* object : changed) {
        bool inside = false;
        for (const GameObject* p = object->Parent(); p && !inside; p = p->Parent()) {
            inside = set.contains(p);
        }
        if (!inside) {
            GatherAgain(*object);
        }
    }
}

void UiEventSystem::SubtreeChanged(GameObject& object) {
    // Objects outside the loaded scenes (a template being built) count when
    // they come into one, and may be freed unannounced before.
    if (watching_ && engine_.scenes.InScene(object)) {
        changed_.push_back(&object);
    }
}

void UiEventSystem::Freeing(GameObject& object) {
    if (!watching_) {
        return;
    }
    std::erase_if(targets_, [&object](const Target& t) { return &t.graphic->Object() == &object; });
    std::erase(changed_, &object);
    std::erase(canvasRoots_, &object);
}

Graphic* UiEventSystem::RaycastTargets(Vec2 pixel) {
    if (targetsStale_) {
        GatherTargets();
    } else if (handlersRan_ || !changed_.empty()) {
        UpdateTargets();
    }
    for (const Target& t : targets_) {
        if (!t.armed || !t.graphic->raycastTarget || !(t.graphic->color.a > 0.0f)) {
            continue;
        }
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
    BeginFrameTargets();
    for (auto& [id, s] : states_) {
        s.seen = false;
    }
    pointers_ = engine_.input.Pointers();
    for (const Input::Pointer& p : pointers_) {
        HandlePointer(p);
    }
    // A finger gone without an Ended event (a scene load dropped it) lets go.
    std::erase_if(states_, [](const auto& entry) { return !entry.second.seen; });
    // The targets are brought up to date with what the handlers changed,
    // while the notes of it are whole, to serve the next frame too.
    if (!targetsStale_ && watching_) {
        if (!changed_.empty()) {
            UpdateTargets();
        }
        targetsVersion_ = engine_.scenes.TreeVersion();
    }
    watching_ = false;
    changed_.clear();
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
    e.delta = s.down ? pointer.position - s.lastPosition : Vec2{};

    Graphic* hit = RaycastTargets(pointer.position);
    GameObject* hitObject = hit ? &hit->Object() : nullptr;
    // A handler may change what is under the pointers (show, hide, move a
    // widget): the next pointer's raycast then sees it.
    const bool handled = (down != s.down) || s.dragging || (down && s.drag.Get());

    if (down && !s.down) {
        s.pressPosition = pointer.position;
        e.pressPosition = pointer.position;
        Component* press = FindHandler(hitObject, false);
        Component* drag = FindHandler(hitObject, true);
        InputField* focused = focused_.Get();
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
            // The distance from a square root, which every build rounds alike
            // (std::hypot is each math library's own).
            const double dx = moved.x;
            const double dy = moved.y;
            if (sameWidget || static_cast<float>(std::sqrt(dx * dx + dy * dy)) >= kDragThreshold) {
                s.dragging = true;
                if (!sameWidget) {
                    if (PointerHandler* h = HandlerOf(s.press)) {
                        h->OnPressCancelled();
                    }
                    s.press = {};
                }
                if (PointerHandler* h = HandlerOf(s.drag)) {
                    h->OnBeginDrag(e);
                }
            }
        }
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
    s.holds = hit != nullptr || (down && s.dragging);
    if (handled) {
        handlersRan_ = true;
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
    if (field && (!field->IsFocused() || !field->IsActiveAndEnabled())) {
        focused_ = {};
        field = nullptr;
    }
    if (!field) {
        HandleButtonKeys();
        return;
    }
    const Input& input = engine_.input;
    if (focused_.Get()) {
        SetKeyboardFocus(nullptr);
    }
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

namespace {

// Whether a button can be seen: its own graphics are not all clear, and its
// centre is on the screen (the title's later screens wait beside it).
bool Visible(const Button& button, Vec2 screen) {
    auto* rect = button.Object().GetComponent<RectTransform>();
    if (!rect) {
        return false;
    }
    bool shown = false;
    for (const auto& c : button.Object().Components()) {
        if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->DrawColor().a > 0.01f) {
            shown = true;
        }
    }
    for (const auto& child : button.Object().Children()) {
        for (const auto& c : child->Components()) {
            auto* g = dynamic_cast<const Graphic*>(c.get());
            if (child->ActiveSelf() && g && g->DrawColor().a > 0.01f) {
                shown = true;
            }
        }
    }
    if (!shown) {
        return false;
    }
    Vec2 centre;
    for (const Vec2& p : rect->ScreenCorners()) {
        centre = centre + p * 0.25f;
    }
    return centre.x >= 0.0f && centre.y >= 0.0f && centre.x <= screen.x && centre.y <= screen.y;
}

} // namespace

std::vector<Button*> UiEventSystem::FocusableButtons() const {
    std::vector<Button*> out;
    const Vec2 screen = engine_.screenSize;
    for (Canvas* canvas : CanvasesInDrawOrder(engine_)) {
        std::vector<GameObject*> stack{&canvas->Object()};
        // Depth first, in the scene's own order.
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (!o->ActiveSelf()) {
                continue;
            }
            auto* button = o->GetComponent<Button>();
            if (button && button->IsActiveAndEnabled() && button->interactable &&
                Visible(*button, screen)) {
                out.push_back(button);
            }
            const auto& children = o->Children();
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                stack.push_back(it->get());
            }
        }
    }
    return out;
}

void UiEventSystem::SetKeyboardFocus(Button* button) {
    if (Button* old = keyFocus_.Get(); old && old != button) {
        old->SetKeyboardFocused(false);
    }
    keyFocus_ = button ? GameObject::MakeRef(button) : Ref<Button>{};
    if (button) {
        button->SetKeyboardFocused(true);
    }
}

void UiEventSystem::HandleButtonKeys() {
    const Input& input = engine_.input;
    // The mouse or a finger pressing, or the arrows (the board's), end the
    // keyboard's use of the buttons.
    bool pressed = false;
    for (const Input::Pointer& p : input.Pointers()) {
        pressed = pressed || (p.phase == Input::Phase::Began && p.id != Input::kKeyboardFinger);
    }
    pressed = pressed || input.MouseButtonDown();
    for (const char* arrow : {"Left", "Right", "Up", "Down"}) {
        pressed = pressed || input.KeyPressed(arrow);
    }
    if (pressed) {
        SetKeyboardFocus(nullptr);
    }
    const bool tab = input.KeyPressed("Tab");
    const bool click = input.KeyPressed("Return") || input.KeyPressed("Keypad Enter") ||
                       input.KeyPressed("Space");
    Button* focus = keyFocus_.Get();
    if (!focus && !tab) {
        return;
    }
    const std::vector<Button*> buttons = FocusableButtons();
    const auto at = std::find(buttons.begin(), buttons.end(), focus);
    if (focus && at == buttons.end()) {
        // Hidden, gone off the screen or no longer pressable.
        SetKeyboardFocus(nullptr);
        focus = nullptr;
    }
    if (tab) {
        if (buttons.empty()) {
            return;
        }
        const bool back = input.KeyHeld("Left Shift") || input.KeyHeld("Right Shift");
        const auto n = static_cast<std::ptrdiff_t>(buttons.size());
        std::ptrdiff_t i = focus ? at - buttons.begin() : (back ? 0 : -1);
        i = ((i + (back ? -1 : 1)) % n + n) % n;
        SetKeyboardFocus(buttons[static_cast<std::size_t>(i)]);
        return;
    }
    if (click && focus) {
        focus->Click();
    }
}

} // namespace platform
