// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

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
    bool ContainsParentPoint(Vec3 inParent) const {
        const Transform& t = Object().transform;
        // Most hit areas are far from a point (a finger on one tile of
        // twenty): they are told apart before the divisions.
        if (t.localEulerAngles.z == 0.0f &&
            (SurelyOutside(inParent.x - t.localPosition.x, t.localScale.x,
                           std::abs(offset.x) + size.x * 0.5f) ||
             SurelyOutside(inParent.y - t.localPosition.y, t.localScale.y,
                           std::abs(offset.y) + size.y * 0.5f))) {
            return false;
        }
        const Vec3 local = t.InverseFromParent(inParent);
        return ContainsLocalPoint({local.x, local.y});
    }

private:
    // Whether a point `d` parent units from an unturned object's origin
    // along one axis lies outside an area that reaches `reach` of the
    // object's units from it (its offset and half its size), at scale `s`,
    // by far more than the roundings of the exact test could make up: a
    // multiplication then tells what the exact test's division would.
    // Scales and reaches outside the plain range are left to the exact test.
    static bool SurelyOutside(float d, float s, float reach) {
        const float scale = std::abs(s);
        if (!(scale >= 1e-10f && scale <= 1e10f && reach >= 1e-10f && reach <= 1e10f)) {
            return false;
        }
        return std::abs(d) > reach * scale * (1.0f + 1.0f / 256.0f);
    }
};

} // namespace platform
