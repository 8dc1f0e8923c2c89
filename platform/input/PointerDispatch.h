// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Input.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

class Engine;
class Component;
class GameObject;

// Sends pointer-enter to world hit areas (BoxCollider2D). Once a frame, after
// the UI has taken its events, Dispatch() finds for every pointer the topmost
// hit area under it and, when that differs from the pointer's last one, calls
// OnPointerEnter(pointerId) on every component of the newly hit object. A
// finger counts from its press on until it lifts, and so does the mouse while
// its primary button is held (hovering touches nothing; the UI still sees
// it). An object therefore hears one enter per
// entry: none while the pointer stays over it, another after it leaves and
// comes back. Pointers the UI holds (see SetBlocked) hit nothing. A pointer
// with a scene point of its own (Input::Pointer::world) is judged there.
class PointerDispatch {
public:
    // Maps a screen pixel to a scene point, or nothing if there is no camera.
    using ScreenToWorld = std::function<std::optional<Vec2>(Vec2 screen)>;
    // True if the UI holds this pointer this frame.
    using Blocked = std::function<bool(const Input::Pointer&)>;

    explicit PointerDispatch(Engine& engine);

    void SetScreenToWorld(ScreenToWorld map) { screenToWorld_ = std::move(map); }
    void SetBlocked(Blocked blocked) { blocked_ = std::move(blocked); }

    // Frame phase: pointer-enter for every pointer whose hit object changed.
    void Dispatch();
    // The topmost active hit area's object at a scene point: the nearest (lowest
    // world z) wins, then the later one in the hierarchy. Null if none.
    GameObject* HitObject(Vec2 world) const;
    // The object the pointer was last over, or null.
    GameObject* Current(std::int64_t pointerId) const;

private:
    struct Tracked {
        GameObject* object = nullptr;
        std::weak_ptr<const bool> alive;
        bool seen = false;
    };
    Tracked& Track(std::int64_t id);

    Engine& engine_;
    ScreenToWorld screenToWorld_;
    Blocked blocked_;
    std::unordered_map<std::int64_t, Tracked> tracked_;
    // Dispatch's copies of the frame's pointers and of a hit object's components.
    std::vector<Input::Pointer> pointers_;
    std::vector<Component*> components_;
    // HitObject's point in the coordinates of each parent of a hit area.
    mutable std::vector<std::pair<const GameObject*, Vec3>> parentPoints_;
};

} // namespace platform
