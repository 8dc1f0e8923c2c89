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
    // The board's tiles share a parent: the point is taken into each
    // parent's coordinates once, by the same steps each collider would take
    // up its own chain. Depth plays no part in where a point lies in a flat
    // area, so only the hit areas that hold the point ask for theirs.
    const Vec3 point{world.x, world.y, 0.0f};
    parentPoints_.clear();
    for (Component* c : engine_.scenes.ComponentsOfExactType<BoxCollider2D>()) {
        auto* box = static_cast<BoxCollider2D*>(c);
        GameObject& object = box->Object();
        Vec3 inParent = point;
        if (const GameObject* parent = object.Parent()) {
            auto it = std::find_if(parentPoints_.begin(), parentPoints_.end(),
                                   [parent](const auto& p) { return p.first == parent; });
            if (it == parentPoints_.end()) {
                parentPoints_.emplace_back(parent, parent->transform.InverseTransformPoint(point));
                it = parentPoints_.end() - 1;
            }
            inParent = it->second;
        }
        // Where the point lies first, as it rules out most areas at least
        // cost; then whether the area is there at all.
        if (box->ContainsParentPoint(inParent) && box->IsActiveAndEnabled()) {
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
    pointers_ = engine_.input.Pointers();
    for (const Input::Pointer& p : pointers_) {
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
        components_.clear();
        for (const auto& c : hit->Components()) {
            components_.push_back(c.get());
        }
        for (Component* c : components_) {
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
