// SPDX-License-Identifier: MIT
#include "platform/ui/Button.h"

#include "platform/core/SoundService.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"

namespace platform {

void Button::Awake() {
    if (!targetGraphic) {
        targetGraphic = Object().GetComponent<Image>();
    }
    ApplyTint();
}

void Button::Update() { ApplyTint(); }

void Button::ApplyTint() {
    if (targetGraphic) {
        targetGraphic->tint = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
    }
}

void Button::Click() {
    // First, so the sound is heard (and traced) before whatever the click starts.
    if (!clickSound.empty()) {
        if (SoundService* sounds = GetEngine().services.Find<SoundService>()) {
            sounds->Play(clickSound);
        }
    }
    // Copy: a handler may load a scene or change the bindings.
    const std::vector<Binding> bindings = onClick;
    for (const Binding& b : bindings) {
        b.Invoke();
    }
}

void Button::OnPointerDown(const PointerEventData&) {
    pressed_ = true;
    ApplyTint();
}

void Button::OnPointerUp(const PointerEventData&) {
    pressed_ = false;
    ApplyTint();
}

void Button::OnPointerClick(const PointerEventData&) {
    // Checked again here because interactable may have been turned off between the press and its
    // release.
    if (interactable) {
        Click();
    }
}

void Button::OnPressCancelled() {
    pressed_ = false;
    ApplyTint();
}

} // namespace platform
