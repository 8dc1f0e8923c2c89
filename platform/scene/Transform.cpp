// SPDX-License-Identifier: MIT
#include "platform/scene/Transform.h"

#include "platform/scene/GameObject.h"
#include "platform/core/PortableMath.h"

#include <cmath>
#include <numbers>

namespace platform {

namespace {
Vec3 RotateZ(Vec3 p, float degrees) {
    // An unrotated point comes back exactly as it was, with no trigonometry or rounding.
    if (degrees == 0.0f) {
        return p;
    }
    const float r = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = Cos(r);
    const float s = Sin(r);
    return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}
} // namespace

// Scales, turns about z, then moves, and hands the result to the parent. With scale 2, rotation 90
// and position (10, 0), the point (1, 0) becomes (2, 0), then about (0, 2), then (10, 2).
Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 scaled{local.x * localScale.x, local.y * localScale.y, local.z * localScale.z};
    Vec3 inParent = RotateZ(scaled, localEulerAngles.z) + localPosition;
    if (GameObject* parent = owner_.Parent()) {
        return parent->transform.TransformPoint(inParent);
    }
    return inParent;
}

void Transform::TransformPoints(Vec3* points, std::size_t count) const {
    // Applies one ancestor to the whole array before going up to the next, so `points` holds
    // intermediate coordinates until the root is done.
    for (const Transform* t = this; t;) {
        const Vec3 scale = t->localScale;
        const Vec3 position = t->localPosition;
        const float degrees = t->localEulerAngles.z;
        for (std::size_t i = 0; i < count; ++i) {
            const Vec3 p = points[i];
            points[i] =
                RotateZ({p.x * scale.x, p.y * scale.y, p.z * scale.z}, degrees) + position;
        }
        GameObject* parent = t->owner_.Parent();
        t = parent ? &parent->transform : nullptr;
    }
}

// The recursion undoes the root first and this object last, the reverse of TransformPoint.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 inParent = world;
    if (GameObject* parent = owner_.Parent()) {
        inParent = parent->transform.InverseTransformPoint(world);
    }
    return InverseFromParent(inParent);
}

// Undoes the steps backwards: (10, 2) in the example of TransformPoint goes to (0, 2), (2, 0) and
// (1, 0).
Vec3 Transform::InverseFromParent(Vec3 inParent) const {
    Vec3 p = RotateZ(inParent - localPosition, -localEulerAngles.z);
    // An axis scaled to 0 has no inverse; it yields 0 instead of infinity or NaN.
    auto div = [](float v, float s) { return s == 0.0f ? 0.0f : v / s; };
    return {div(p.x, localScale.x), div(p.y, localScale.y), div(p.z, localScale.z)};
}

Vec3 Transform::Position() const {
    if (GameObject* parent = owner_.Parent()) {
        // localPosition is already in the parent's coordinates, so this object's own scale and
        // rotation play no part.
        return parent->transform.TransformPoint(localPosition);
    }
    return localPosition;
}

void Transform::SetPosition(Vec3 world) {
    if (GameObject* parent = owner_.Parent()) {
        localPosition = parent->transform.InverseTransformPoint(world);
    } else {
        localPosition = world;
    }
}

Vec3 Transform::LossyScale() const {
    Vec3 s = localScale;
    for (GameObject* p = owner_.Parent(); p; p = p->Parent()) {
        s = {s.x * p->transform.localScale.x, s.y * p->transform.localScale.y,
             s.z * p->transform.localScale.z};
    }
    return s;
}

float Transform::WorldRotationZ() const {
    float z = localEulerAngles.z;
    for (GameObject* p = owner_.Parent(); p; p = p->Parent()) {
        // The sum is not wrapped: 270 under 180 gives 450.
        z += p->transform.localEulerAngles.z;
    }
    return z;
}

} // namespace platform
