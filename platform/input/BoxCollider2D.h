// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

#include <cmath>

namespace platform {

// A rectangular hit area in the world, in its object's own coordinates: the
// pointer dispatch tests pointers against it and calls OnPointerEnter on
// every component of the object when a pointer comes over it.
class BoxCollider2D : public Component {
public:
    // Width and height of the area, in the object's local units.
    Vec2 size{1.0f, 1.0f};
    // Centre of the area relative to the object's origin, in local units.
    Vec2 offset;

    // True if the scene point `world` lies inside the area.
    bool ContainsWorldPoint(Vec2 world) const;
    // True if the point `local`, in the object's own coordinates, lies inside the area.
    bool ContainsLocalPoint(Vec2 local) const {
        return std::abs(local.x - offset.x) <= size.x * 0.5f &&
               std::abs(local.y - offset.y) <= size.y * 0.5f;
    }
    // True if the point `inParent`, in the coordinates of the object's
    // parent (the scene's for a root), lies inside the area: the answer of
    // ContainsWorldPoint for the scene point it stands for.
    bool ContainsParentPoint(Vec3 inParent) const;
};

} // namespace platform
