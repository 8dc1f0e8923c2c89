// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/PointerHandler.h"

#include <vector>

namespace platform {

class Image;

// A pressable widget: a click (a press released over it) calls its onClick
// bindings, each with its bound string argument. While pressed, its target
// image is tinted by pressedColor; when not interactable, by disabledColor,
// and it takes no clicks.
class Button : public Component, public PointerHandler {
public:
    std::vector<Binding> onClick;
    bool interactable = true;
    // The image tinted; the Image of the same object if not set.
    Image* targetGraphic = nullptr;
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color pressedColor{0.72f, 0.72f, 0.72f, 1.0f};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};

    void Awake() override;
    void Update() override;

    // Calls the onClick bindings, as a click does.
    void Click();
    bool IsPressed() const { return pressed_; }

    bool WantsPress() const override { return interactable; }
    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;
    void OnPointerClick(const PointerEventData&) override;
    void OnPressCancelled() override;

private:
    void ApplyTint();
    bool pressed_ = false;
};

} // namespace platform
