// SPDX-License-Identifier: MIT
#include "platform/ui/LandscapeRect.h"

#include "platform/ui/RectTransform.h"

namespace platform {

// Switches a rectangle between its portrait and landscape values when the orientation differs from
// the last call, saving the portrait ones on the way in and restoring them on the way back.
void LandscapeRect::Apply(RectTransform& rect, bool landscape) {
    const int want = landscape ? 1 : 0;
    // A first call in portrait only records the state, as no portrait values have been saved to
    // restore.
    if (applied_ == want || (applied_ == -1 && !landscape)) {
        applied_ = want;
        return;
    }
    applied_ = want;
    if (landscape) {
        portraitMin_ = rect.anchorMin;
        portraitMax_ = rect.anchorMax;
        portraitPosition_ = rect.AnchoredPosition();
        portraitSize_ = rect.sizeDelta;
    }
    if (has_ & kAnchorMin) {
        rect.anchorMin = landscape ? anchorMin_ : portraitMin_;
    }
    if (has_ & kAnchorMax) {
        rect.anchorMax = landscape ? anchorMax_ : portraitMax_;
    }
    if (has_ & kPosition) {
        rect.SetAnchoredPosition(landscape ? position_ : portraitPosition_);
    }
    if (has_ & kSize) {
        rect.sizeDelta = landscape ? sizeDelta_ : portraitSize_;
    }
}

} // namespace platform
