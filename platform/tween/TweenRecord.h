// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"
#include "platform/tween/Ease.h"
#include "platform/tween/PlayStatus.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace platform::tween {

// The value types a tween can drive.
template <class V>
concept TweenValue =
    std::same_as<V, float> || std::same_as<V, platform::Vec3> || std::same_as<V, platform::Color>;

namespace detail {

// Every tweened value as up to four channels, so all tweens share one record type.
using Channels = std::array<float, 4>;

inline Channels Pack(float v) {
    return {v, 0.0f, 0.0f, 0.0f};
}
inline Channels Pack(platform::Vec3 v) {
    return {v.x, v.y, v.z, 0.0f};
}
inline Channels Pack(platform::Color c) {
    return {c.r, c.g, c.b, c.a};
}

using Setter = std::variant<std::function<void(float)>, std::function<void(platform::Vec3)>,
                            std::function<void(platform::Color)>>;
using Getter = std::variant<std::monostate, std::function<float()>, std::function<platform::Vec3()>,
                            std::function<platform::Color()>>;

// One tween as the manager stores it, by value in a contiguous list. The
// fields a step reads come first.
struct TweenRecord {
    double elapsed = 0.0;
    float duration = 0.0f;
    Ease ease = DefaultEase;
    // Still playing; mirrors status->state for the stepping loop.
    bool live = true;
    // Plays as a step of a sequence rather than on its own.
    bool owned = false;
    // Not advanced yet, so a sequence may still take it.
    bool fresh = true;
    Channels from{};
    Channels to{};
    Setter setter;
    // Reads the start value when the tween starts playing; empty for from-to tweens.
    Getter getter;
    const void* id = nullptr;
    const void* link = nullptr;
    std::function<void()> onComplete;
    std::shared_ptr<PlayStatus> status;
    // The sequence that owns the tween, if any.
    std::shared_ptr<PlayStatus> sequence;
};

// One sequence as the manager stores it.
struct SequenceRecord {
    bool live = true;
    // The current step has read its start value.
    bool turnStarted = false;
    std::uint32_t current = 0;
    std::vector<std::shared_ptr<PlayStatus>> steps;
    const void* id = nullptr;
    const void* link = nullptr;
    std::function<void()> onComplete;
    std::shared_ptr<PlayStatus> status;
};

} // namespace detail
} // namespace platform::tween
