// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/input/InputEvent.h"
#include "platform/scene/Ref.h"

#include <cstdint>
#include <functional>

namespace platform {
class Engine;
}

namespace tileback {

class PatternTracer;
class GameController;

// A built-in player for demos, tests and benchmarks. It traces the pattern
// the game expects as a finger would: it presses on the pattern's first tile,
// slides from tile to tile, and lifts between patterns. At skill 1 it never
// errs; lower skills slide onto wrong tiles now and then and hesitate long
// enough at the start of a pattern for the hint to show. It feeds the input
// state once a frame, in the input phase, like a touch screen would.
class Autoplayer {
public:
    // Maps a scene position to a screen pixel.
    using WorldToScreen = std::function<platform::Vec2(platform::Vec3)>;
    // Hands a finger event to the input of the next frame.
    using Push = std::function<void(platform::InputEvent)>;

    // Its choices come from a random source of its own, seeded by `seed`:
    // the game's own source must draw only what the game draws, so that a
    // round recorded from this player replays without it.
    Autoplayer(float skill, WorldToScreen worldToScreen, Push push, std::uint64_t seed = 1);

    // Decides the finger's next move, if it is time to; called once a frame.
    void Feed(platform::Engine& engine);
    float Skill() const { return skill_; }

    static constexpr long long kFingerId = 7;

private:
    bool Locate(platform::Engine& engine);
    void Press(int tile);
    void Slide(int tile);
    void Lift();
    platform::Vec2 TileScreen(int tile) const;
    bool Chance(float p);

    float skill_;
    platform::Random random_;
    WorldToScreen worldToScreen_;
    Push push_;
    platform::Ref<PatternTracer> tracer_;
    platform::Ref<GameController> controller_;
    bool fingerDown_ = false;
    int currentTile_ = -1;
    double nextAction_ = 0.0;
    bool hesitated_ = false;
};

} // namespace tileback
