// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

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
    bool ContainsLocalPoint(Vec2 local) const;
};

} // namespace platform
