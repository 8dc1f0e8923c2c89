// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

#include <string>

namespace platform {
class GameObject;
class Image;
class Text;
} // namespace platform

namespace tileback {

class FadeManager;

// The title's way into the guided round ("HowToPlay"): its button is always
// there; on a device new to the game (FirstLaunch: no round played, the
// guide never opened) the button is offered prominently, larger, in
// `offerColor`, with `offerLabel`, and breathes gently until it is pressed.
class HowToPlayOffer : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    // How far the offered button swells and how long a breath takes.
    static constexpr float kBreathScale = 0.05f;
    static constexpr float kBreathTime = 1.6f;

    void Awake() override;
    void Update() override;

    // Fades out to the guided round.
    void OnClickHowToPlayButton();

    // Whether the button is offered prominently (decided when the scene loads).
    bool Offered() const { return offered_; }

    FadeManager* fadeManager = nullptr;
    platform::GameObject* button = nullptr;
    // The button's label; optional.
    platform::Text* label = nullptr;
    platform::Color offerColor{1.0f, 0.78f, 0.25f, 1.0f};
    platform::Color offerLabelColor{0.1f, 0.08f, 0.02f, 1.0f};
    std::string offerLabel;
    // The offered button's size (canvas units); 0 keeps its own.
    platform::Vec2 offerSize{0.0f, 0.0f};

private:
    bool offered_ = false;
    bool leaving_ = false;
    double breath_ = 0.0;
};

} // namespace tileback
