#pragma once

#include "platform/core/Math.h"
#include "platform/input/InputEvent.h"
#include "platform/scene/Ref.h"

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

    Autoplayer(float skill, WorldToScreen worldToScreen, Push push);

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
    bool Chance(platform::Engine& engine, float p) const;

    float skill_;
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
