// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

namespace platform::tween {

// The easing curves a tween can follow: the standard Penner equations, each
// mapping progress t in [0, 1] to an eased factor that is 0 at t = 0 and 1 at
// t = 1. Back and Bounce variants leave [0, 1] on the way (Back overshoots),
// and tweens extrapolate with them. Scene data names an ease by its enumerator
// spelling, which ParseEase and EaseName translate.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The ease a tween follows unless it is given another.
inline constexpr Ease DefaultEase = Ease::OutQuad;

// The number of eases, for walking them all.
inline constexpr int EaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// Returns the eased factor for progress `t`; t outside [0, 1] is clamped.
float Evaluate(Ease ease, float t);

// Returns the ease spelled exactly `name` ("OutQuad"), or nothing for an unknown name.
std::optional<Ease> ParseEase(std::string_view name);

// Returns the spelling of `ease` that ParseEase reads back.
std::string_view EaseName(Ease ease);

} // namespace platform::tween
