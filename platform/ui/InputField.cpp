// SPDX-License-Identifier: MIT
#include "platform/ui/InputField.h"

#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Utf8.h"

#include <algorithm>

#include <cmath>

namespace platform {

// Keeps the edited text and the IME composition apart and shows them joined while focused. Type
// and Backspace act only with focus and go through SetText, which applies the limit, stores the
// text, refreshes the display and then calls the bindings. Refresh writes the result to
// textComponent and shows or hides the placeholder.
void InputField::Awake() {
    Refresh();
}

void InputField::SetText(const std::string& text) {
    std::string next =
        characterLimit > 0 ? utf8::Truncate(text, static_cast<std::size_t>(characterLimit)) : text;
    // With a limit of 3 and "abc", typing "d" is cut back to "abc": no binding is called, but the
    // refresh still removes the composition Type has just cleared.
    if (next == text_) {
        Refresh();
        return;
    }
    text_ = std::move(next);
    Refresh();
    const std::vector<Binding> bindings = onValueChanged;
    for (const Binding& b : bindings) {
        b.Invoke(text_);
    }
}

void InputField::ActivateInputField() {
    if (!interactable || focused_) {
        return;
    }
    focused_ = true;
    focusTime_ = GetEngine().clock.Time();
    Refresh();
}

void InputField::DeactivateInputField() {
    if (!focused_) {
        return;
    }
    focused_ = false;
    composition_.clear();
    Refresh();
    const std::vector<Binding> bindings = onEndEdit;
    // Copied so that each binding gets the same text even if one of them calls SetText.
    const std::string text = text_;
    for (const Binding& b : bindings) {
        b.Invoke(text);
    }
}

void InputField::Type(const std::string& utf8) {
    if (!focused_ || utf8.empty()) {
        return;
    }
    composition_.clear();
    SetText(text_ + utf8);
}

void InputField::SetComposition(const std::string& utf8) {
    if (!focused_ || utf8 == composition_) {
        return;
    }
    composition_ = utf8;
    Refresh();
}

void InputField::Backspace() {
    if (!focused_ || text_.empty()) {
        return;
    }
    std::string shorter = text_;
    utf8::PopBack(shorter);
    SetText(shorter);
}

std::string InputField::DisplayText() const {
    return focused_ ? text_ + composition_ : text_;
}

bool InputField::CaretVisible() const {
    if (!focused_) {
        return false;
    }
    const double since = GetEngine().clock.Time() - focusTime_;
    // Visible in the first half of each second since focus: at 2.3 s the remainder 0.3 shows it,
    // at 2.7 s 0.7 hides it.
    return std::fmod(since, 1.0) < 0.5;
}

void InputField::Refresh() {
    if (textComponent) {
        textComponent->text = DisplayText();
    }
    if (placeholder) {
        placeholder->SetActive(text_.empty() && composition_.empty());
    }
}

} // namespace platform
