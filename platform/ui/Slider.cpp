// SPDX-License-Identifier: MIT
#include "platform/ui/Slider.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace platform {

// Keeps a clamped value and shows it through the anchors of the fill and the handle. A pointer
// position becomes a share of the track's width, then a value for SetValue, which alone calls the
// bindings. Awake and SetValueWithoutNotify store and redraw silently.
void Slider::Awake() {
    value_ = Clamp(value_);
    UpdateVisuals();
}

float Slider::Clamp(float value) const {
    // The bounds may be given in reverse: minValue 10 and maxValue 0 still clamp to 0 to 10, and
    // NormalizedValue turns 2 into (2 - 10) / (0 - 10) = 0.8.
    const float lo = std::min(minValue, maxValue);
    const float hi = std::max(minValue, maxValue);
    float v = std::clamp(value, lo, hi);
    if (wholeNumbers) {
        v = std::round(v);
    }
    return v;
}

float Slider::NormalizedValue() const {
    if (maxValue == minValue) {
        return 0.0f;
    }
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetValueWithoutNotify(float value) {
    // NaN would pass through std::clamp, as its comparisons are false for it, and reach the
    // anchors.
    if (std::isnan(value)) {
        return;
    }
    value_ = Clamp(value);
    UpdateVisuals();
}

void Slider::SetValue(float value) {
    if (std::isnan(value)) {
        return;
    }
    const float v = Clamp(value);
    if (v == value_) {
        return;
    }
    value_ = v;
    UpdateVisuals();
    // Runs from a copy, so a binding may change onValueChanged during the loop; value_ is stored
    // first, so bindings read the new value.
    const std::vector<Binding> bindings = onValueChanged;
    for (const Binding& b : bindings) {
        b.Invoke(v);
    }
}

void Slider::UpdateVisuals() {
    const float share = NormalizedValue();
    if (fillRect) {
        fillRect->anchorMin.x = 0.0f;
        fillRect->anchorMax.x = share;
    }
    if (handleRect) {
        handleRect->anchorMin.x = share;
        handleRect->anchorMax.x = share;
    }
}

void Slider::SetFromPointer(Vec2 pixel) {
    if (!interactable) {
        return;
    }
    // The bar is the fill's parent when there is one, else the slider itself.
    RectTransform* track = Object().GetComponent<RectTransform>();
    if (fillRect && fillRect->Object().Parent()) {
        if (auto* parent = fillRect->Object().Parent()->GetComponent<RectTransform>()) {
            track = parent;
        }
    }
    if (!track || track->Size().x <= 0.0f) {
        return;
    }
    const Vec3 local = track->Object().transform.InverseTransformPoint({pixel.x, pixel.y, 0.0f});
    // On a track 200 wide with its left edge at -100, local x 50 gives 150 / 200 = 0.75.
    const float share = std::clamp((local.x - track->LocalMin().x) / track->Size().x, 0.0f, 1.0f);
    SetValue(minValue + (maxValue - minValue) * share);
}

} // namespace platform
