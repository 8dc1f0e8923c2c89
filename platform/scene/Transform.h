// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"

#include <cstddef>

namespace platform {

class GameObject;

// Where an object stands: local position, scale and rotation (Euler degrees)
// relative to its parent. World values compose up the parent chain; only the
// rotation about z turns the plane the game is drawn in.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    Vec3 localPosition;
    Vec3 localScale{1.0f, 1.0f, 1.0f};
    Vec3 localEulerAngles;

    GameObject& Owner() const { return owner_; }
    // Position in scene coordinates.
    Vec3 Position() const;
    // Moves the object so that its scene position becomes `world`.
    void SetPosition(Vec3 world);
    // Scale on each axis in scene coordinates (the product of the chain).
    Vec3 LossyScale() const;
    // Rotation about z in degrees, in scene coordinates.
    float WorldRotationZ() const;
    // Maps a point from this object's coordinates to scene coordinates.
    Vec3 TransformPoint(Vec3 local) const;
    // Maps `count` points in place, as TransformPoint maps each (the same
    // arithmetic, bit for bit), going up the parent chain once for all.
    void TransformPoints(Vec3* points, std::size_t count) const;
    // Maps a scene point into this object's coordinates.
    Vec3 InverseTransformPoint(Vec3 world) const;
    // Maps a point of the parent's coordinates (the scene's for a root) into
    // this object's: the last step of InverseTransformPoint, bit for bit, so
    // that siblings can share the steps above them.
    Vec3 InverseFromParent(Vec3 inParent) const;

private:
    GameObject& owner_;
};

} // namespace platform
