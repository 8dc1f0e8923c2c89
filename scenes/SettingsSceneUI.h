// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

#include <string>
#include <vector>

namespace platform {
class GameObject;
class Image;
class Slider;
class Text;
} // namespace platform

namespace tileback {

class FadeManager;
struct PlayerSettings;

// Scene "Settings", reached from the title's "SettingsButton": the sound's
// volume and mute, the language (the system's, English or Japanese), reduced
// motion and the shapes on tiles for colour-blind players. Each control
// changes the engine's Settings at once, so the rest of the game (and this
// scene's own texts) follow, and SettingsFile keeps them on the device. The
// back arrow and the back key fade out to "Title".
class SettingsSceneUI : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    static constexpr int kVolumeStep = 10;
    // The volume one step down (direction < 0) or up from `volume`.
    static int SteppedVolume(int volume, int direction);

    void Awake() override;
    void Update() override;

    // Bound to the volume slider: 0 to 100.
    void OnVolumeChanged(float value);
    // The buttons either side of the slider: a step of kVolumeStep.
    void OnClickVolumeDown();
    void OnClickVolumeUp();
    void OnClickMute();
    // `choice` is "auto", "en" or "ja", from the button's binding.
    void OnClickLanguage(const std::string& choice);
    void OnClickReducedMotion();
    void OnClickColourCues();
    void OnClickBackButton();

    FadeManager* fadeManager = nullptr;
    platform::Slider* volumeSlider = nullptr;
    platform::Text* volumeText = nullptr;
    // Each toggle's button: its Image shows on or off by colour, its child
    // "Value" says "On" or "Off".
    platform::GameObject* muteToggle = nullptr;
    platform::GameObject* reducedMotionToggle = nullptr;
    platform::GameObject* colourCuesToggle = nullptr;
    // The language buttons for "auto", "en" and "ja", in that order.
    std::vector<platform::GameObject*> languageButtons;

private:
    void Change(void (*edit)(PlayerSettings&));
    void Show();
    void ShowToggle(platform::GameObject* toggle, bool on);

    bool leaving_ = false;
};

} // namespace tileback
