// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/UiDrawable.h"

#include <string>
#include <vector>

namespace platform {

class GameObject;
class Text;

// A one-line UTF-8 text entry. A click focuses it; while focused it takes
// the text typed (IME results included) at its end, shows the IME
// composition in progress after it, Backspace removes the last character,
// and Return ends the edit, as does a press anywhere else. Ending the edit
// calls onEndEdit with the text. characterLimit (0: none) caps the text in
// characters, not bytes. The text shows in textComponent; the placeholder is
// shown while the text and the composition are empty.
class InputField : public Component, public PointerHandler, public UiDrawable {
public:
    int characterLimit = 0;
    bool interactable = true;
    Text* textComponent = nullptr;
    GameObject* placeholder = nullptr;
    std::vector<Binding> onEndEdit;
    std::vector<Binding> onValueChanged;

    void Awake() override;

    const std::string& GetText() const { return text_; }
    // Replaces the text (cut to the limit) and calls onValueChanged if it changed.
    void SetText(const std::string& text);
    const std::string& Composition() const { return composition_; }
    bool IsFocused() const { return focused_; }

    // Focuses the field (the UI event system calls this on a click).
    void ActivateInputField();
    // Ends the edit: unfocuses and calls onEndEdit with the text.
    void DeactivateInputField();

    // Keyboard and IME input while focused, from the UI event system.
    void Type(const std::string& utf8);
    void SetComposition(const std::string& utf8);
    void Backspace();

    // Text shown now: the text and, while focused, the composition after it.
    std::string DisplayText() const;
    // True while the caret should be drawn (focused, blinking on game time).
    bool CaretVisible() const;

    bool WantsPress() const override { return interactable; }
    void OnPointerClick(const PointerEventData&) override { ActivateInputField(); }

private:
    void Refresh();
    std::string text_;
    std::string composition_;
    bool focused_ = false;
    double focusTime_ = 0.0;
};

} // namespace platform
