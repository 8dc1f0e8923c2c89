// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/UiDrawable.h"

#include <string>
#include <vector>

namespace platform {

class Image;

// A pressable widget: a click (a press released over it) calls its onClick
// bindings, each with its bound string argument. While pressed, its target
// image is tinted by pressedColor; when not interactable, by disabledColor,
// and it takes no clicks. A click is heard: it plays clickSound on the
// engine's sound service, if it has one. The keyboard reaches it too: Tab
// gives it the focus (UiEventSystem), which a ring around it shows, and
// Return or Space then click it.
class Button : public Component, public PointerHandler, public UiDrawable {
public:
    std::vector<Binding> onClick;
    bool interactable = true;
    // The image tinted; the Image of the same object if not set.
    Image* targetGraphic = nullptr;
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color pressedColor{0.72f, 0.72f, 0.72f, 1.0f};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};
    // The sound a click plays (empty: none).
    std::string clickSound = kDefaultClickSound;
    // The ring around the button while it has the keyboard's focus.
    Color focusColor{1.0f, 0.84f, 0.26f, 1.0f};

    // The sound of a click unless the scene names another: every button taps alike.
    static constexpr const char* kDefaultClickSound = "tap";

    void Awake() override;
    void Update() override;

    // Plays the click's sound and calls the onClick bindings, as a click does.
    void Click();
    bool IsPressed() const { return pressed_; }
    // Whether the keyboard's focus is on it (set by the UI event system).
    bool KeyboardFocused() const { return keyboardFocused_; }
    void SetKeyboardFocused(bool focused) { keyboardFocused_ = focused; }

    bool WantsPress() const override { return interactable; }
    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;
    void OnPointerClick(const PointerEventData&) override;
    void OnPressCancelled() override;

private:
    void ApplyTint();
    bool pressed_ = false;
    bool keyboardFocused_ = false;
};

} // namespace platform
