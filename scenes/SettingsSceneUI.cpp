// SPDX-License-Identifier: MIT
#include "scenes/SettingsSceneUI.h"

#include "effects/FadeManager.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "settings/PlayerSettings.h"
#include "settings/Texts.h"

#include <algorithm>

#include <cmath>

namespace tileback {

namespace {

constexpr platform::Color kOnColor{0.18f, 0.62f, 0.95f, 1.0f};
constexpr platform::Color kOffColor{0.16f, 0.18f, 0.25f, 0.96f};

// In the order of languageButtons: Show compares the current choice with entry i to colour button
// i, and Awake asks for as many buttons as there are entries, so a language added here needs a
// button at the same place.
constexpr const char* kLanguageChoices[] = {"auto", "en", "ja"};

// Checks a language button's bound argument when the scene loads.
std::string CheckLanguage(const std::string& arg) {
    // The same parser as in OnClickLanguage, which ignores a choice it cannot parse, so a mistyped
    // binding is caught here and not lost at the click.
    return ParseLanguageChoice(arg) ? "" : "expected \"auto\", \"en\" or \"ja\"";
}

} // namespace

void SettingsSceneUI::Register(platform::ComponentRegistry& registry) {
    registry.Register<SettingsSceneUI>("SettingsSceneUI")
        .Field("fadeManager", &SettingsSceneUI::fadeManager)
        .Field("volumeSlider", &SettingsSceneUI::volumeSlider)
        .Field("volumeText", &SettingsSceneUI::volumeText)
        .Field("muteToggle", &SettingsSceneUI::muteToggle)
        .Field("reducedMotionToggle", &SettingsSceneUI::reducedMotionToggle)
        .Field("colourCuesToggle", &SettingsSceneUI::colourCuesToggle)
        .Field("languageButtons", &SettingsSceneUI::languageButtons)
        .Method("OnVolumeChanged", &SettingsSceneUI::OnVolumeChanged)
        .Method("OnClickVolumeDown", &SettingsSceneUI::OnClickVolumeDown)
        .Method("OnClickVolumeUp", &SettingsSceneUI::OnClickVolumeUp)
        .Method("OnClickMute", &SettingsSceneUI::OnClickMute)
        .Method("OnClickLanguage", &SettingsSceneUI::OnClickLanguage, CheckLanguage)
        .Method("OnClickReducedMotion", &SettingsSceneUI::OnClickReducedMotion)
        .Method("OnClickColourCues", &SettingsSceneUI::OnClickColourCues)
        .Method("OnClickBackButton", &SettingsSceneUI::OnClickBackButton);
}

void SettingsSceneUI::Awake() {
    RequireFadeManager(fadeManager, *this);
    // Show and ShowToggle use these pointers without checking them, so a scene that leaves one
    // unset is stopped here, with the object's path in the error.
    if (!volumeSlider || !volumeText || !muteToggle || !reducedMotionToggle || !colourCuesToggle ||
        languageButtons.size() != std::size(kLanguageChoices)) {
        throw platform::SceneDataError(Object().Path() +
                                       ": SettingsSceneUI: needs volumeSlider, volumeText, "
                                       "muteToggle, reducedMotionToggle, colourCuesToggle and "
                                       "three languageButtons");
    }
    for (platform::GameObject* button : languageButtons) {
        if (!button) {
            throw platform::SceneDataError(
                Object().Path() + ": SettingsSceneUI: languageButtons needs three objects");
        }
    }
    volumeSlider->minValue = static_cast<float>(PlayerSettings::kMinVolume);
    volumeSlider->maxValue = static_cast<float>(PlayerSettings::kMaxVolume);
    volumeSlider->wholeNumbers = true;
    Show();
    fadeManager->FadeIn(0.3f, platform::tween::Ease::InQuad);
}

void SettingsSceneUI::Update() {
    if (GetEngine().input.KeyPressed("Escape")) {
        OnClickBackButton();
    }
}

// Edits a copy, hands the whole of it to Settings::Set, then redraws from what Settings holds.
// `edit` is a plain function pointer, so only lambdas without captures fit; OnVolumeChanged and
// OnClickLanguage carry a value and therefore spell out the same steps themselves.
void SettingsSceneUI::Change(void (*edit)(PlayerSettings&)) {
    Settings& settings = Settings::Of(GetEngine());
    PlayerSettings next = settings.Current();
    edit(next);
    settings.Set(next);
    Show();
}

void SettingsSceneUI::OnVolumeChanged(float value) {
    Settings& settings = Settings::Of(GetEngine());
    PlayerSettings next = settings.Current();
    // Rounds to the nearest whole number, so 49.6 becomes 50 where a bare cast would give 49.
    next.volume = static_cast<int>(std::lround(value));
    settings.Set(next);
    Show();
}

// A step of the buttons beside the slider (which the keyboard's Tab reaches,
// as it does not the slider): to the next multiple of the step that way.
int SettingsSceneUI::SteppedVolume(int volume, int direction) {
    // Integer division finds the multiple. Going down takes 1 off first, so that a volume already
    // on a step still moves: 50 gives 49 / 10 * 10 = 40, and 45 gives 40 too. Going up, 45 gives
    // 50 and 50 gives 60.
    const int stepped = direction < 0 ? (volume - 1) / kVolumeStep * kVolumeStep
                                      : (volume / kVolumeStep + 1) * kVolumeStep;
    // A step up from 100 gives 110, which is brought back to the maximum.
    return std::clamp(stepped, PlayerSettings::kMinVolume, PlayerSettings::kMaxVolume);
}

void SettingsSceneUI::OnClickVolumeDown() {
    Change([](PlayerSettings& s) { s.volume = SteppedVolume(s.volume, -1); });
}

void SettingsSceneUI::OnClickVolumeUp() {
    Change([](PlayerSettings& s) { s.volume = SteppedVolume(s.volume, +1); });
}

void SettingsSceneUI::OnClickMute() {
    Change([](PlayerSettings& s) { s.mute = !s.mute; });
}

void SettingsSceneUI::OnClickLanguage(const std::string& choice) {
    const std::optional<LanguageChoice> language = ParseLanguageChoice(choice);
    if (!language) {
        return;
    }
    Settings& settings = Settings::Of(GetEngine());
    PlayerSettings next = settings.Current();
    next.language = *language;
    settings.Set(next);
    Show();
}

void SettingsSceneUI::OnClickReducedMotion() {
    Change([](PlayerSettings& s) { s.reducedMotion = !s.reducedMotion; });
}

void SettingsSceneUI::OnClickColourCues() {
    Change([](PlayerSettings& s) { s.colourCues = !s.colourCues; });
}

void SettingsSceneUI::OnClickBackButton() {
    if (leaving_) {
        return;
    }
    // Set before the fade and not cleared here, so Escape or the back arrow pressed again during
    // the fade does not ask for a second one.
    leaving_ = true;
    fadeManager->FadeOutAndLoad(0.3f, platform::tween::Ease::InQuad, "Title");
}

// Colour and word are set independently: a toggle without an Image, or without a "Value" child
// that has a Text, just goes without that part. `toggle` itself must not be null, which Awake has
// checked.
void SettingsSceneUI::ShowToggle(platform::GameObject* toggle, bool on) {
    if (auto* image = toggle->GetComponent<platform::Image>()) {
        image->color = on ? kOnColor : kOffColor;
    }
    if (platform::GameObject* value = toggle->Child("Value")) {
        if (auto* text = value->GetComponent<platform::Text>()) {
            text->text = Texts::Tr(GetEngine(), on ? "On" : "Off");
        }
    }
}

// Shows the settings as they are now, in the language they choose.
void SettingsSceneUI::Show() {
    platform::Engine& engine = GetEngine();
    const PlayerSettings& s = Settings::Of(engine).Current();
    // Set without notifying, because OnVolumeChanged itself ends in Show and would otherwise be
    // called again from here.
    volumeSlider->SetValueWithoutNotify(static_cast<float>(s.volume));
    volumeText->text = std::to_string(s.volume);
    ShowToggle(muteToggle, s.mute);
    ShowToggle(reducedMotionToggle, s.reducedMotion);
    ShowToggle(colourCuesToggle, s.colourCues);
    for (std::size_t i = 0; i < languageButtons.size(); ++i) {
        if (auto* image = languageButtons[i]->GetComponent<platform::Image>()) {
            // Compares the choice made, not the language it leads to, so with "auto" chosen the
            // first button is lit whichever language the texts appear in.
            image->color =
                LanguageChoiceName(s.language) == kLanguageChoices[i] ? kOnColor : kOffColor;
        }
    }
}

} // namespace tileback
