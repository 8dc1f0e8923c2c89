// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/PointerHandler.h"

#include <vector>

namespace platform {

class RectTransform;

// A horizontal bar holding a value between minValue and maxValue. Its fill
// rectangle spans from the left of its parent to the value's share (the
// fill's anchorMax.x), a handle stands at that share, and pressing or
// dragging along the bar sets the value. A change of value, however made
// except by SetValueWithoutNotify, calls onValueChanged with the new value.
class Slider : public Component, public PointerHandler {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    bool interactable = true;
    RectTransform* fillRect = nullptr;
    RectTransform* handleRect = nullptr;
    std::vector<Binding> onValueChanged;

    void Awake() override;

    float Value() const { return value_; }
    // Clamps to the range and, if the value changes, stores it and calls
    // onValueChanged. Not a number (NaN) is no value: it changes nothing.
    void SetValue(float value);
    // As SetValue without calling anything (scene data sets the value this way).
    void SetValueWithoutNotify(float value);
    // The value as a share of the range, 0 to 1.
    float NormalizedValue() const;

    bool WantsPress() const override { return interactable; }
    bool WantsDrag() const override { return interactable; }
    void OnPointerDown(const PointerEventData& e) override { SetFromPointer(e.position); }
    void OnDrag(const PointerEventData& e) override { SetFromPointer(e.position); }

private:
    float Clamp(float value) const;
    void SetFromPointer(Vec2 pixel);
    void UpdateVisuals();
    float value_ = 0.0f;
};

} // namespace platform
