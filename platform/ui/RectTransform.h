// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

#include <array>

namespace platform {

// The rectangle of a UI object on a canvas, in canvas units with y up, laid
// out against its parent's rectangle as anchors and a pivot describe it:
//  - anchorMin/anchorMax: corners of the parent's rectangle the object's
//    corners follow, as fractions (0, 0) bottom left to (1, 1) top right;
//    equal anchors make a fixed-size rectangle.
//  - sizeDelta: the size beyond what the anchors span (the size itself when
//    the anchors are equal).
//  - pivot: the point of the rectangle, as fractions of its size, that the
//    object's transform origin stands on; scaling and rotation turn about it.
//  - anchoredPosition: where the pivot stands relative to the anchors.
// The object's Transform stays the truth for where it is drawn: the canvas
// layout writes localPosition from anchoredPosition each frame, and a change
// made to localPosition by other code (a tween, SetPosition) is taken back
// into anchoredPosition, so both may be used.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100.0f, 100.0f};

    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 position);

    // The size in canvas units as last laid out (sizeDelta before the first layout).
    Vec2 Size() const { return laidOut_ ? size_ : sizeDelta; }
    // Whether a canvas layout has placed it yet.
    bool LaidOut() const { return laidOut_; }
    // The rectangle in the object's own coordinates: lower-left corner and size.
    Vec2 LocalMin() const;
    // The corners in screen pixels: bottom left, top left, top right, bottom right.
    std::array<Vec2, 4> ScreenCorners() const;
    // True if the screen pixel lies inside the rectangle.
    bool ContainsScreenPoint(Vec2 pixel) const;

    // Lays out against the parent's rectangle (size and pivot): writes the
    // size and the transform's localPosition. Called by the canvas layout.
    void Layout(Vec2 parentSize, Vec2 parentPivot);

private:
    Vec2 AnchorReference(Vec2 parentSize, Vec2 parentPivot) const;

    Vec2 anchoredPosition_;
    bool anchoredSet_ = false;
    bool laidOut_ = false;
    Vec2 size_;
    Vec2 lastReference_;
    Vec2 lastWritten_;
    // The transform's position when anchoredPosition was set before any layout.
    Vec2 positionAtSet_;
};

} // namespace platform
