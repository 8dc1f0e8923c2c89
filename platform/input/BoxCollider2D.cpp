// SPDX-License-Identifier: MIT
#include "platform/input/BoxCollider2D.h"

#include "platform/scene/GameObject.h"

#include <cmath>

namespace platform {

bool BoxCollider2D::ContainsWorldPoint(Vec2 world) const {
    // The area is flat: where the point lies in it does not depend on its depth.
    const Vec3 local = Object().transform.InverseTransformPoint({world.x, world.y, 0.0f});
    return ContainsLocalPoint({local.x, local.y});
}

namespace {

// Whether a point `d` parent units from an unturned object's origin along
// one axis lies outside an area that reaches `reach` of the object's units
// from it (its offset and half its size), at scale `s`, by far more than
// the roundings of the exact test could make up: a multiplication then
// tells what the exact test's division would. Scales and reaches outside
// the plain range are left to the exact test.
bool SurelyOutside(float d, float s, float reach) {
    const float scale = std::abs(s);
    if (!(scale >= 1e-10f && scale <= 1e10f && reach >= 1e-10f && reach <= 1e10f)) {
        return false;
    }
    return std::abs(d) > reach * scale * (1.0f + 1.0f / 256.0f);
}

} // namespace

bool BoxCollider2D::ContainsParentPoint(Vec3 inParent) const {
    const Transform& t = Object().transform;
    // Most hit areas are far from a point (a finger on one tile of twenty):
    // they are told apart before the divisions.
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

} // namespace platform
