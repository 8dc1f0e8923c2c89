/*
 * Edits one line of text, keeping the committed text apart from the IME composition. Typing,
 * Backspace and outside code change the text through SetText, which applies the limit and reports
 * real changes, while a composition only alters what is shown. Refresh must follow a change to
 * either, since it copies them to the text component and the placeholder. The caret is drawn
 * separately, from the measured width of the shown text.
 */
#include "platform/ui/InputField.h"

#include "platform/render/DrawBatch.h"
#include "platform/render/RenderAssets.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDrawContext.h"
#include "platform/ui/Utf8.h"

#include <algorithm>

#include <cmath>

namespace platform {

void InputField::Awake() {
    Refresh();
}

void InputField::SetText(const std::string& text) {
    std::string next =
        characterLimit > 0 ? utf8::Truncate(text, static_cast<std::size_t>(characterLimit)) : text;
    if (next == text_) {
        // Typing at the limit is cut back to the same text and ends here without onValueChanged.
        // The refresh is still needed, as Type may just have cleared a composition.
        Refresh();
        return;
    }
    text_ = std::move(next);
    Refresh();
    // Iterates over a copy, so a handler may change onValueChanged during the loop.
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
    // Cleared before the handlers run, so one that ends the edit again returns at once and
    // onEndEdit isn't repeated.
    focused_ = false;
    composition_.clear();
    Refresh();
    const std::vector<Binding> bindings = onEndEdit;
    // Every handler gets the text as the edit ended, even if an earlier one clears the field.
    const std::string text = text_;
    for (const Binding& b : bindings) {
        b.Invoke(text);
    }
}

void InputField::Type(const std::string& utf8) {
    if (!focused_ || utf8.empty()) {
        return;
    }
    // The typed text takes the composition's place, so the composition goes first and SetText
    // refreshes without it.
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
    // Visible for the first half of each second since focusing: on at 1.3 s, off at 1.7 s, and on
    // at the moment of focus.
    return std::fmod(since, 1.0) < 0.5;
}

void InputField::EndChildren(UiDrawContext& context) {
    if (!CaretVisible() || !textComponent) {
        return;
    }
    const Text& text = *textComponent;
    auto* textRect = text.Object().GetComponent<RectTransform>();
    if (!textRect) {
        return;
    }
    TextCache& texts = context.batch.Assets().Texts();
    const float scale = context.Scale();
    const int px = static_cast<int>(std::lround(text.fontSize * scale));
    const std::string shown = DisplayText();
    // Text is measured at its pixel size and divided back into canvas units, the units of the
    // rectangle: size 40 at scale 0.5 is measured at 20 pixels.
    const float w = static_cast<float>(texts.LastLineWidth(shown, px, text.bold)) / scale;
    const float h = static_cast<float>(texts.LineHeight(px, text.bold)) / scale;
    const Vec2 tlo = textRect->LocalMin();
    const Vec2 ts = textRect->Size();
    // The spare width times AlignX is the text's left edge, and adding w gives its end. Text 100
    // wide centred in 400 puts the caret 150 + 100 = 250 from the left.
    const float x = tlo.x + (ts.x - w) * text.AlignX() + w;
    const float y0 = tlo.y + (ts.y - h) * text.AlignY();
    const float caret = std::max(2.0f, text.fontSize * 0.06f);
    const Transform& tt = text.Object().transform;
    auto at = [&](float lx, float ly) {
        const Vec3 p = tt.TransformPoint({lx, ly, 0.0f});
        return Vec2{p.x, p.y};
    };
    context.batch.UseSolid();
    const Vec2 p[4] = {at(x, y0 + h), at(x + caret, y0 + h), at(x + caret, y0), at(x, y0)};
    context.batch.Quad(p, ToRgba(text.color));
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
