// SPDX-License-Identifier: MIT
#include "play/SliderUIController.h"

#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace tileback {

void SliderUIController::Register(platform::ComponentRegistry& registry) {
    // SetValue is registered as a method so that scene data can bind the slider's change to it.
    registry.Register<SliderUIController>("SliderUIController")
        .Field("numberUI", &SliderUIController::numberUI)
        .Field("sliderUI", &SliderUIController::sliderUI)
        .Field("prefix", &SliderUIController::prefix)
        .Field("fill", &SliderUIController::fill)
        .Field("max", &SliderUIController::max)
        .Method("SetValue", &SliderUIController::SetValue);
}

float SliderUIController::Value() const {
    return sliderUI ? sliderUI->Value() : 0.0f;
}

void SliderUIController::SetValue(float v) {
    const platform::Color red{1, 0, 0, 1};
    const platform::Color blue{0, 0, 1, 1};
    if (fill) {
        // Linear blend: v = 0.25 gives (0.75, 0, 0.25, 1). Alpha stays 1 because both colours
        // share it. Nothing clamps v here, so the blend expects 0 to 1.
        fill->color = red - (red - blue) * v;
    }
    if (sliderUI) {
        sliderUI->SetValue(v);
    }
}

} // namespace tileback
