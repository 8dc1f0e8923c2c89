// SPDX-License-Identifier: MIT
#include "platform/input/PointerDispatch.h"

#include "platform/input/BoxCollider2D.h"
#include "platform/scene/Engine.h"

#include <algorithm>

namespace platform {

PointerDispatch::PointerDispatch(Engine& engine) : engine_(engine) {}

PointerDispatch::Tracked& PointerDispatch::Track(std::int64_t id) {
    return tracked_[id];
}

GameObject* PointerDispatch::HitObject(Vec2 world) const {
    // The scene keeps its hit areas in waking order, which is hierarchy order
    // for loaded scenes; a later one wins a tie, as it is drawn on top.
    GameObject* best = nullptr;
    float bestZ = 0.0f;
    for (Component* c : engine_.scenes.ComponentsOfExactType<BoxCollider2D>()) {
        auto* box = static_cast<BoxCollider2D*>(c);
        if (box->IsActiveAndEnabled() && box->ContainsWorldPoint(world)) {
            GameObject& object = box->Object();
            const float z = object.transform.Position().z;
            if (!best || z <= bestZ) {
                best = &object;
                bestZ = z;
            }
        }
    }
    return best;
}

GameObject* PointerDispatch::Current(std::int64_t pointerId) const {
    auto it = tracked_.find(pointerId);
    if (it == tracked_.end()) {
        return nullptr;
    }
    return it->second.alive.expired() ? nullptr : it->second.object;
}

void PointerDispatch::Dispatch() {
    for (auto& [id, t] : tracked_) {
        t.seen = false;
    }
    // Work on a copy: an enter handler may change the input it reads.
    const std::vector<Input::Pointer> pointers = engine_.input.Pointers();
    for (const Input::Pointer& p : pointers) {
        const bool ended = p.phase == Input::Phase::Ended || p.phase == Input::Phase::Canceled;
        // The mouse plays only while its primary button is held, as a finger
        // does from its press: a mouse merely hovering on its way to a button
        // must not touch the board.
        const bool counts = p.down && !ended;
        if (!counts) {
            continue;
        }
        Tracked& tracked = Track(p.id);
        tracked.seen = true;
        GameObject* hit = nullptr;
        if (!(blocked_ && blocked_(p))) {
            if (p.world) {
                hit = HitObject(*p.world);
            } else if (std::optional<Vec2> world =
                           screenToWorld_ ? screenToWorld_(p.position) : std::nullopt) {
                hit = HitObject(*world);
            }
        }
        GameObject* previous = tracked.alive.expired() ? nullptr : tracked.object;
        if (hit == previous) {
            continue;
        }
        tracked.object = hit;
        tracked.alive = hit ? hit->AliveToken() : std::weak_ptr<const bool>();
        if (!hit) {
            continue;
        }
        std::weak_ptr<const bool> alive = hit->AliveToken();
        std::vector<Component*> components;
        for (const auto& c : hit->Components()) {
            components.push_back(c.get());
        }
        for (Component* c : components) {
            if (alive.expired() || hit->IsDestroyed()) {
                break;
            }
            c->OnPointerEnter(static_cast<long long>(p.id));
        }
    }
    // Lifted fingers forget their object, so the next press enters afresh.
    std::erase_if(tracked_, [](const auto& entry) { return !entry.second.seen; });
}

} // namespace platform
