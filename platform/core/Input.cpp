// SPDX-License-Identifier: MIT
#include "platform/core/Input.h"

#include <algorithm>

namespace platform {

// Turns pointer, key and text events into the state one frame reads. BeginFrame comes before a
// frame's events: it drops ended pointers, sets the rest to Stationary and clears the per-frame
// fields, while held keys, the composition and the mouse position carry over. The event methods
// then find their pointer through index_, which must match the order of pointers_ after every
// insertion or removal.
std::vector<Input::Pointer> Input::Touches() const {
    std::vector<Pointer> out;
    for (const Pointer& p : pointers_) {
        if (!p.isMouse()) {
            out.push_back(p);
        }
    }
    return out;
}

bool Input::Holds(const std::vector<std::string>& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void Input::BeginFrame() {
    // An ended pointer stays listed until here, so the frame in which it lifted can still see it.
    const auto ended = std::erase_if(pointers_, [](const Pointer& p) {
        return p.phase == Phase::Ended || p.phase == Phase::Canceled;
    });
    for (Pointer& p : pointers_) {
        p.phase = Phase::Stationary;
    }
    // The places stand while no pointer left.
    if (ended > 0) {
        // Erasing shifts later pointers down, so their stored places would be wrong.
        Reindex();
    }
    pressed_.clear();
    focusLost_ = false;
    focusGained_ = false;
    text_.clear();
    mouseDownThisFrame_ = false;
    wheel_ = 0.0f;
}

void Input::Reindex() {
    index_.clear();
    for (std::size_t i = 0; i < pointers_.size(); ++i) {
        index_[pointers_[i].id] = i;
    }
}

Input::Pointer* Input::FindPointer(std::int64_t id) {
    auto it = index_.find(id);
    return it != index_.end() ? &pointers_[it->second] : nullptr;
}

Input::Pointer& Input::MousePointer() {
    if (Pointer* p = FindPointer(kMouse)) {
        return *p;
    }
    // The size before push_back is the place the mouse is about to take.
    index_[kMouse] = pointers_.size();
    pointers_.push_back(Pointer{kMouse, mousePosition_, Phase::Stationary, false, std::nullopt});
    return pointers_.back();
}

void Input::FingerDown(std::int64_t id, Vec2 position) {
    Pointer* p = FindPointer(id);
    if (!p) {
        // Keep the mouse last (it is never anywhere else) so fingers stay in
        // the order they came down.
        const bool mouseLast = !pointers_.empty() && pointers_.back().isMouse();
        // With finger 5 and the mouse listed, finger 7 goes in at 1 and the mouse moves to 2.
        const std::size_t at = mouseLast ? pointers_.size() - 1 : pointers_.size();
        pointers_.insert(pointers_.begin() + static_cast<std::ptrdiff_t>(at),
                         Pointer{id, position, Phase::Began, true, std::nullopt});
        index_[id] = at;
        if (mouseLast) {
            index_[kMouse] = at + 1;
        }
        p = &pointers_[at];
    }
    // A known id reuses its entry, so a finger that lifts and lands again in one frame is Began
    // and survives the next BeginFrame.
    p->position = position;
    p->phase = Phase::Began;
    p->down = true;
}

void Input::FingerMove(std::int64_t id, Vec2 position) {
    if (Pointer* p = FindPointer(id)) {
        p->position = position;
        // A finger that lands and moves in one frame still reads as Began.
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
    // A click shorter than a frame ends as Began with down false, so the press is not lost.
    p.down = false;
    // The mouse stays a pointer after its button goes up: it still hovers.
    if (p.phase != Phase::Began) {
        p.phase = Phase::Moved;
    }
}

void Input::SetWorld(std::int64_t id, std::optional<Vec2> world) {
    if (Pointer* p = FindPointer(id)) {
        p->world = world;
    }
}

void Input::KeyDown(const std::string& key) {
    if (!KeyHeld(key)) {
        held_.push_back(key);
    }
    // A repeated KeyDown counts as pressed again, but is held only once.
    pressed_.push_back(key);
}

void Input::KeyUp(const std::string& key) {
    // pressed_ keeps the key, so a tap within one frame is still seen.
    std::erase(held_, key);
}

} // namespace platform
