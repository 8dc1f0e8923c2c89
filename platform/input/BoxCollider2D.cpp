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

} // namespace platform
