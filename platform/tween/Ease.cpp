// SPDX-License-Identifier: MIT
#include "platform/tween/Ease.h"

#include "platform/core/PortableMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace platform::tween {
namespace {

// Turns clamped progress into an eased factor through one switch, and converts eases to and from
// their names through one table. The polynomial and bounce curves go through small helpers, while
// the others are written out in place. Apart from the sine, the in-out forms run a scaled in-curve
// before t = 0.5 and a scaled out-curve from there on, the two meeting at 0.5. Nothing here keeps
// state between calls.
constexpr float Pi = std::numbers::pi_v<float>;
// The overshoot of the Back eases (about 10 %), and the larger one InOutBack
// uses so that each half overshoots by the same amount.
constexpr float BackOvershoot = 1.70158f;
constexpr float BackOvershootInOut = BackOvershoot * 1.525f;

// Indexed by the enumerator's value, so the order must match Ease; a name out of place would make
// ParseEase return a different curve.
constexpr std::array<std::string_view, EaseCount> Names = {
    "Linear",    "InQuad",    "OutQuad",    "InOutQuad", "InCubic",   "OutCubic",   "InOutCubic",
    "InQuart",   "OutQuart",  "InOutQuart", "InQuint",   "OutQuint",  "InOutQuint", "InSine",
    "OutSine",   "InOutSine", "InExpo",     "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InBack",    "OutBack",    "InOutBack", "InBounce",  "OutBounce",  "InOutBounce",
};

float Power(float t, int n) {
    float result = 1.0f;
    for (int i = 0; i < n; ++i) {
        result *= t;
    }
    return result;
}

// The polynomial eases of degree n: t^n, its mirror, and the two joined at t = 0.5.
float InPower(float t, int n) {
    return Power(t, n);
}
float OutPower(float t, int n) {
    return 1.0f - Power(1.0f - t, n);
}
// The factor 2^(n-1) brings the first half to 0.5 at the join: for n = 3 that is 4 * 0.125 = 0.5,
// where the second half also starts, with 1 - 1 / 2.
float InOutPower(float t, int n) {
    if (t < 0.5f) {
        return Power(2.0f, n - 1) * Power(t, n);
    }
    return 1.0f - Power(2.0f - 2.0f * t, n) / 2.0f;
}

float OutBounce(float t) {
    constexpr float n1 = 7.5625f;
    constexpr float d1 = 2.75f;
    if (t < 1.0f / d1) {
        return n1 * t * t;
    }
    if (t < 2.0f / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

} // namespace

float Evaluate(Ease ease, float t) {
    // The circular eases rely on this: past 1, 1 - t * t would be negative and its square root
    // NaN.
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return InPower(t, 2);
    case Ease::OutQuad:
        return OutPower(t, 2);
    case Ease::InOutQuad:
        return InOutPower(t, 2);
    case Ease::InCubic:
        return InPower(t, 3);
    case Ease::OutCubic:
        return OutPower(t, 3);
    case Ease::InOutCubic:
        return InOutPower(t, 3);
    case Ease::InQuart:
        return InPower(t, 4);
    case Ease::OutQuart:
        return OutPower(t, 4);
    case Ease::InOutQuart:
        return InOutPower(t, 4);
    case Ease::InQuint:
        return InPower(t, 5);
    case Ease::OutQuint:
        return OutPower(t, 5);
    case Ease::InOutQuint:
        return InOutPower(t, 5);
    case Ease::InSine:
        return 1.0f - platform::Cos(t * Pi / 2.0f);
    case Ease::OutSine:
        return platform::Sin(t * Pi / 2.0f);
    case Ease::InOutSine:
        return -(platform::Cos(Pi * t) - 1.0f) / 2.0f;
    case Ease::InExpo:
        // 2^-10 is about 0.001, not 0, so the start is returned exactly; OutExpo and InOutExpo pin
        // their ends for the same reason.
        return t == 0.0f ? 0.0f : platform::Exp2(10.0f * t - 10.0f);
    case Ease::OutExpo:
        return t == 1.0f ? 1.0f : 1.0f - platform::Exp2(-10.0f * t);
    case Ease::InOutExpo:
        if (t == 0.0f || t == 1.0f) {
            return t;
        }
        return t < 0.5f ? platform::Exp2(20.0f * t - 10.0f) / 2.0f
                        : (2.0f - platform::Exp2(-20.0f * t + 10.0f)) / 2.0f;
    case Ease::InCirc:
        return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc:
        return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc: {
        if (t < 0.5f) {
            return (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f;
        }
        float u = 2.0f - 2.0f * t;
        return (std::sqrt(1.0f - u * u) + 1.0f) / 2.0f;
    }
    case Ease::InBack:
        // Dips below 0 before rising: t = 0.5 gives about 0.338 - 0.425 = -0.088, while at t = 1
        // the two terms leave 1.
        return (BackOvershoot + 1.0f) * t * t * t - BackOvershoot * t * t;
    case Ease::OutBack: {
        float u = t - 1.0f;
        return 1.0f + (BackOvershoot + 1.0f) * u * u * u + BackOvershoot * u * u;
    }
    case Ease::InOutBack: {
        constexpr float s = BackOvershootInOut;
        if (t < 0.5f) {
            float u = 2.0f * t;
            return u * u * ((s + 1.0f) * u - s) / 2.0f;
        }
        float u = 2.0f * t - 2.0f;
        return (u * u * ((s + 1.0f) * u + s) + 2.0f) / 2.0f;
    }
    case Ease::InBounce:
        return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::InOutBounce:
        return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f
                        : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
    }
    // Reached only by a value outside the enumerators, which then plays as linear.
    return t;
}

std::optional<Ease> ParseEase(std::string_view name) {
    auto it = std::find(Names.begin(), Names.end(), name);
    if (it == Names.end()) {
        return std::nullopt;
    }
    return static_cast<Ease>(it - Names.begin());
}

std::string_view EaseName(Ease ease) {
    // A negative value turns into a huge index here, so the single test below covers both ends.
    auto index = static_cast<std::size_t>(ease);
    return index < Names.size() ? Names[index] : std::string_view{};
}

} // namespace platform::tween
