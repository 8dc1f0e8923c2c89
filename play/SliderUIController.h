// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

#include <string>

namespace platform {
class Image;
class Slider;
class Text;
} // namespace platform

namespace tileback {

// A value property for a slider widget that also recolours its fill from blue
// (full) to red (empty). The scene binds the slider's value change to SetValue.
class SliderUIController : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    // The controlled slider's value.
    float Value() const;
    // Sets the fill colour to (1 − v, 0, v, 1), then the slider's value to v.
    void SetValue(float v);

    platform::Text* numberUI = nullptr;
    platform::Slider* sliderUI = nullptr;
    std::string prefix;
    platform::Image* fill = nullptr;
    int max = 1;
};

} // namespace tileback
