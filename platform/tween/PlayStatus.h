// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace platform::tween {

class TweenManager;

namespace detail {

// How a tween or sequence stands: still playing, or ended one of two ways.
enum class PlayState : std::uint8_t { Playing, Complete, Killed };

// The state a handle shares with its manager. The manager keeps the record of
// a tween in a contiguous list and writes here where that record now sits, so
// a handle finds it after the list is compacted, and can still answer whether
// the tween completed after the record is gone (or the manager itself).
struct PlayStatus {
    TweenManager* manager = nullptr;
    std::uint32_t slot = 0;
    // The record sits in the list of those made during the current Update.
    bool pending = false;
    PlayState state = PlayState::Playing;
};

} // namespace detail
} // namespace platform::tween
