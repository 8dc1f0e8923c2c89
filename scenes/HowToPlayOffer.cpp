// SPDX-License-Identifier: MIT
#include "scenes/HowToPlayOffer.h"

#include "effects/FadeManager.h"
#include "platform/core/PortableMath.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "records/FirstLaunch.h"

#include <numbers>

namespace tileback {

// Dresses up the title's button to the guided round on a first launch and leads there when it is
// pressed. Awake decides once whether to offer it and applies the colours, label and size; Update
// then makes it swell and shrink. A press sets leaving_, which stops both the breathing and
// further presses.
void HowToPlayOffer::Register(platform::ComponentRegistry& registry) {
    registry.Register<HowToPlayOffer>("HowToPlayOffer")
        .Field("fadeManager", &HowToPlayOffer::fadeManager)
        .Field("button", &HowToPlayOffer::button)
        .Field("label", &HowToPlayOffer::label)
        .Field("offerColor", &HowToPlayOffer::offerColor)
        .Field("offerLabelColor", &HowToPlayOffer::offerLabelColor)
        .Field("offerLabel", &HowToPlayOffer::offerLabel)
        .Field("offerSize", &HowToPlayOffer::offerSize)
        .Method("OnClickHowToPlayButton", &HowToPlayOffer::OnClickHowToPlayButton);
}

void HowToPlayOffer::Awake() {
    RequireFadeManager(fadeManager, *this);
    if (!button) {
        throw platform::SceneDataError(Object().Path() +
                                       ": HowToPlayOffer needs its button set in the scene");
    }
    offered_ = FirstLaunch::Is(GetEngine());
    // Otherwise the button keeps the look the scene gave it, and it still works.
    if (!offered_) {
        return;
    }
    // The alpha stays the scene's: the menu fades its screens by it.
    if (auto* image = button->GetComponent<platform::Image>()) {
        image->color = {offerColor.r, offerColor.g, offerColor.b, image->color.a};
    }
    if (label) {
        if (!offerLabel.empty()) {
            label->text = offerLabel;
        }
        label->color = {offerLabelColor.r, offerLabelColor.g, offerLabelColor.b, label->color.a};
    }
    auto* rect = button->GetComponent<platform::RectTransform>();
    // Both sides must be positive: a size of 300 by 0 changes nothing.
    if (rect && offerSize.x > 0.0f && offerSize.y > 0.0f) {
        rect->sizeDelta = offerSize;
    }
}

void HowToPlayOffer::Update() {
    if (!offered_ || leaving_) {
        return;
    }
    breath_ += GetEngine().clock.DeltaTimeExact();
    // One full turn per breath. At 0.8 of 1.6 the phase is pi, the cosine -1, and the scale 1 +
    // 0.05 * 0.5 * 2 = 1.05; at 0 it is 1, so the breathing starts without a jump.
    const float phase = static_cast<float>(breath_ / kBreathTime) * 2.0f * std::numbers::pi_v<float>;
    const float s = 1.0f + kBreathScale * 0.5f * (1.0f - platform::Cos(phase));
    button->transform.localScale = {s, s, 1.0f};
}

void HowToPlayOffer::OnClickHowToPlayButton() {
    if (leaving_) {
        return;
    }
    leaving_ = true;
    // Update stops once leaving_ is set, so without this the button would freeze in mid-breath
    // during the fade.
    button->transform.localScale = {1.0f, 1.0f, 1.0f};
    fadeManager->FadeOutAndLoad(0.4f, platform::tween::Ease::OutQuart, "HowToPlay");
}

} // namespace tileback
