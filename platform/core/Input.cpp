#include "platform/core/Input.h"

#include <algorithm>

namespace platform {

std::vector<Input::Pointer> Input::Touches() const {
    std::vector<Pointer> out;
    for (const Pointer& p : pointers_) {
        if (!p.isMouse()) {
            out.push_back(p);
        }
    }
    return out;
}

bool Input::KeyHeld(const std::string& key) const {
    return std::find(held_.begin(), held_.end(), key) != held_.end();
}

bool Input::KeyPressed(const std::string& key) const {
    return std::find(pressed_.begin(), pressed_.end(), key) != pressed_.end();
}

void Input::BeginFrame() {
    std::erase_if(pointers_, [](const Pointer& p) {
        return p.phase == Phase::Ended || p.phase == Phase::Canceled;
    });
    for (Pointer& p : pointers_) {
        p.phase = Phase::Stationary;
    }
    pressed_.clear();
    text_.clear();
    mouseDownThisFrame_ = false;
    wheel_ = 0.0f;
}

Input::Pointer* Input::FindPointer(std::int64_t id) {
    auto it = std::find_if(pointers_.begin(), pointers_.end(),
                           [id](const Pointer& p) { return p.id == id; });
    return it != pointers_.end() ? &*it : nullptr;
}

Input::Pointer& Input::MousePointer() {
    if (Pointer* p = FindPointer(kMouse)) {
        return *p;
    }
    pointers_.push_back(Pointer{kMouse, mousePosition_, Phase::Stationary, false});
    return pointers_.back();
}

void Input::FingerDown(std::int64_t id, Vec2 position) {
    Pointer* p = FindPointer(id);
    if (!p) {
        // Keep the mouse last so fingers stay in the order they came down.
        auto mouse = std::find_if(pointers_.begin(), pointers_.end(),
                                  [](const Pointer& q) { return q.isMouse(); });
        p = &*pointers_.insert(mouse, Pointer{id, position, Phase::Began, true});
    }
    p->position = position;
    p->phase = Phase::Began;
    p->down = true;
}

void Input::FingerMove(std::int64_t id, Vec2 position) {
    if (Pointer* p = FindPointer(id)) {
        p->position = position;
        if (p->phase != Phase::Began) {
            p->phase = Phase::Moved;
        }
    }
}

void Input::FingerUp(std::int64_t id, Vec2 position) {
    if (Pointer* p = FindPointer(id)) {
        p->position = position;
        p->phase = Phase::Ended;
        p->down = false;
    }
}

void Input::MouseMove(Vec2 position) {
    mousePosition_ = position;
    mouseSeen_ = true;
    Pointer& p = MousePointer();
    p.position = position;
    if (p.phase == Phase::Stationary) {
        p.phase = Phase::Moved;
    }
}

void Input::MouseDown(Vec2 position) {
    mousePosition_ = position;
    mouseSeen_ = true;
    mouseDownThisFrame_ = true;
    mouseHeld_ = true;
    Pointer& p = MousePointer();
    p.position = position;
    p.phase = Phase::Began;
    p.down = true;
}

void Input::MouseUp(Vec2 position) {
    mousePosition_ = position;
    mouseHeld_ = false;
    Pointer& p = MousePointer();
    p.position = position;
    p.down = false;
    // The mouse stays a pointer after its button goes up: it still hovers.
    if (p.phase != Phase::Began) {
        p.phase = Phase::Moved;
    }
}

void Input::KeyDown(const std::string& key) {
    if (!KeyHeld(key)) {
        held_.push_back(key);
    }
    pressed_.push_back(key);
}

void Input::KeyUp(const std::string& key) {
    std::erase(held_, key);
}

} // namespace platform
