// SPDX-License-Identifier: MIT
#include "platform/ui/RectTransform.h"

#include "platform/scene/GameObject.h"

namespace platform {

// Places a rectangle against its parent's and follows moves made straight on the transform. Layout
// turns anchors, pivot and parent size into a reference point, adds anchoredPosition_ and writes
// the sum to localPosition, remembering both in lastReference_ and lastWritten_. A localPosition
// that differs from lastWritten_ thus marks an outside move, which AnchoredPosition reports and
// the next Layout adopts. The corners and the hit test work from the pivot-relative rectangle
// through the object's transform.
Vec2 RectTransform::AnchorReference(Vec2 parentSize, Vec2 parentPivot) const {
    const Vec2 parentMin{-parentPivot.x * parentSize.x, -parentPivot.y * parentSize.y};
    // A parent 1080 wide with pivot 0.5 starts at -540; anchors 0 and 1 with an own pivot of 0.25
    // put the reference at -540 + 1080 × 0.25 = -270.
    return {parentMin.x + parentSize.x * (anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x),
            parentMin.y + parentSize.y * (anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y)};
}

Vec2 RectTransform::AnchoredPosition() const {
    if (laidOut_) {
        const Vec3 p = Object().transform.localPosition;
        if (p.x != lastWritten_.x || p.y != lastWritten_.y) {
            return {p.x - lastReference_.x, p.y - lastReference_.y};
        }
    }
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
    anchoredPosition_ = position;
    anchoredSet_ = true;
    if (!laidOut_) {
        const Vec3& p = Object().transform.localPosition;
        // Remembered so the first Layout can tell whether the transform was moved after this call.
        positionAtSet_ = {p.x, p.y};
    }
    if (laidOut_) {
        Vec3& p = Object().transform.localPosition;
        p.x = lastReference_.x + position.x;
        p.y = lastReference_.y + position.y;
        // Keeps this write from looking like an outside move, so the next Layout places
        // anchoredPosition_ against its new reference.
        lastWritten_ = {p.x, p.y};
    }
}

Vec2 RectTransform::LocalMin() const {
    const Vec2 s = Size();
    return {-pivot.x * s.x, -pivot.y * s.y};
}

std::array<Vec2, 4> RectTransform::ScreenCorners() const {
    const Vec2 lo = LocalMin();
    const Vec2 s = Size();
    const Transform& t = Object().transform;
    auto at = [&](float x, float y) {
        const Vec3 p = t.TransformPoint({x, y, 0.0f});
        return Vec2{p.x, p.y};
    };
    return {at(lo.x, lo.y), at(lo.x, lo.y + s.y), at(lo.x + s.x, lo.y + s.y), at(lo.x + s.x, lo.y)};
}

bool RectTransform::ContainsScreenPoint(Vec2 pixel) const {
    const Vec3 local = Object().transform.InverseTransformPoint({pixel.x, pixel.y, 0.0f});
    const Vec2 lo = LocalMin();
    const Vec2 s = Size();
    return local.x >= lo.x && local.x <= lo.x + s.x && local.y >= lo.y && local.y <= lo.y + s.y;
}

void RectTransform::Layout(Vec2 parentSize, Vec2 parentPivot) {
    Vec3& p = Object().transform.localPosition;
    if (laidOut_) {
        // Someone else moved the transform since the last layout: keep their move.
        if (p.x != lastWritten_.x || p.y != lastWritten_.y) {
            anchoredPosition_ = {p.x - lastReference_.x, p.y - lastReference_.y};
        }
    }
    const Vec2 reference = AnchorReference(parentSize, parentPivot);
    // Without an anchoredPosition the position given in scene data stays; so
    // does a move made by code (a component's Awake) before the first layout.
    const bool movedBeforeLayout =
        anchoredSet_ && (p.x != positionAtSet_.x || p.y != positionAtSet_.y);
    if (!laidOut_ && (!anchoredSet_ || movedBeforeLayout)) {
        anchoredPosition_ = {p.x - reference.x, p.y - reference.y};
    }
    // Anchors 0 and 1 in a parent 1080 wide with a sizeDelta of -40 give 1040; equal anchors give
    // just sizeDelta.
    size_ = {parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
             parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
    p.x = reference.x + anchoredPosition_.x;
    p.y = reference.y + anchoredPosition_.y;
    lastReference_ = reference;
    lastWritten_ = {p.x, p.y};
    laidOut_ = true;
}

} // namespace platform
