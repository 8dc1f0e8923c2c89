// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {

class RectTransform;

// Where a UI object stands on a landscape screen (IsLandscape): the anchors,
// position and size its RectTransform takes there, each only if the scene
// gives it. The canvas layout applies them when the screen turns to
// landscape and puts the portrait values back when it turns again, so the
// portrait layout stays as the scene wrote it. Values that code changes as
// the scene plays (a floater's rise, a menu's slide) are best left out:
// changing only the anchors moves such an object and keeps what code does
// with its position.
class LandscapeRect : public Component {
public:
    void SetAnchorMin(Vec2 v) {
        anchorMin_ = v;
        has_ |= kAnchorMin;
    }
    void SetAnchorMax(Vec2 v) {
        anchorMax_ = v;
        has_ |= kAnchorMax;
    }
    void SetAnchoredPosition(Vec2 v) {
        position_ = v;
        has_ |= kPosition;
    }
    void SetSizeDelta(Vec2 v) {
        sizeDelta_ = v;
        has_ |= kSize;
    }

    // Lays `rect` out for the orientation, when it changed since the last call.
    void Apply(RectTransform& rect, bool landscape);
    // Whether the landscape values stand now.
    bool Landscape() const { return applied_ == 1; }

private:
    enum : unsigned { kAnchorMin = 1, kAnchorMax = 2, kPosition = 4, kSize = 8 };
    Vec2 anchorMin_, anchorMax_, position_, sizeDelta_;
    unsigned has_ = 0;
    // The portrait values, kept while the landscape ones stand.
    Vec2 portraitMin_, portraitMax_, portraitPosition_, portraitSize_;
    // -1 before the first layout, then 0 portrait, 1 landscape.
    int applied_ = -1;
};

} // namespace platform
