// SPDX-License-Identifier: MIT
#include "play/Autoplayer.h"

#include "board/Tile.h"
#include "platform/scene/Engine.h"
#include "play/GameController.h"
#include "play/PatternTracer.h"

#include <algorithm>
#include <cstdlib>

namespace tileback {

namespace {
// A quick but human pace from tile to tile, and the pause of a lifted finger.
constexpr double kSlideStep = 0.12;
constexpr double kLiftPause = 0.1;

// True when `b` is one step left, right, up or down from `a`, with tiles numbered row by row. The
// row test stops a step from wrapping round an edge: with 4 columns, 3 and 4 differ by 1 but lie
// in rows 0 and 1, while 3 and 7 are neighbours. A negative id, such as the -1 of a lifted finger,
// has no neighbours.
bool Neighbours(int a, int b, int columns) {
    if (a < 0 || b < 0) {
        return false;
    }
    const int d = std::abs(a - b);
    return (d == 1 && a / columns == b / columns) || d == columns;
}
} // namespace

Autoplayer::Autoplayer(float skill, WorldToScreen worldToScreen, Push push, std::uint64_t seed)
    : skill_(std::clamp(skill, 0.0f, 1.0f)), random_(seed), worldToScreen_(std::move(worldToScreen)),
      push_(std::move(push)) {}

namespace {
platform::InputEvent FingerEvent(platform::InputEvent::Kind kind, platform::Vec2 position) {
    platform::InputEvent e;
    e.kind = kind;
    e.pointer = Autoplayer::kFingerId;
    e.position = position;
    return e;
}
} // namespace

// The strict comparison keeps a chance of 0 from coming true on a draw of exactly 0, which a
// player of skill 1 relies on.
bool Autoplayer::Chance(float p) {
    return random_.Value() < p;
}

bool Autoplayer::Locate(platform::Engine& engine) {
    if (!tracer_) {
        tracer_ = platform::GameObject::MakeRef(engine.scenes.FindObjectOfType<PatternTracer>());
        controller_ =
            platform::GameObject::MakeRef(engine.scenes.FindObjectOfType<GameController>());
    }
    return tracer_ && controller_;
}

// `tracer_` must be set and `tile` a valid index, as neither is checked here. The position is read
// afresh on each call, so a tile that has moved is still hit.
platform::Vec2 Autoplayer::TileScreen(int tile) const {
    return worldToScreen_(
        tracer_->tiles[static_cast<std::size_t>(tile)]->GetTransform().Position());
}

void Autoplayer::Press(int tile) {
    push_(FingerEvent(platform::InputEvent::Kind::PointerDown, TileScreen(tile)));
    fingerDown_ = true;
    currentTile_ = tile;
}

void Autoplayer::Slide(int tile) {
    push_(FingerEvent(platform::InputEvent::Kind::PointerMove, TileScreen(tile)));
    currentTile_ = tile;
}

// Releases at the last tile touched, or at the origin if there is no such tile or the tracer is
// gone. The state is reset even when no finger was down.
void Autoplayer::Lift() {
    if (fingerDown_) {
        push_(FingerEvent(platform::InputEvent::Kind::PointerUp, currentTile_ >= 0 && tracer_
                                                                     ? TileScreen(currentTile_)
                                                                     : platform::Vec2{}));
    }
    fingerDown_ = false;
    currentTile_ = -1;
}

void Autoplayer::Feed(platform::Engine& engine) {
    const double now = engine.clock.Time();
    // The small tolerance keeps rounding in the clock from putting off by a frame an action that
    // is due now.
    if (now + 1e-9 < nextAction_) {
        return;
    }
    if (!Locate(engine) || controller_->gameState != GameState::Play) {
        if (fingerDown_) {
            Lift();
        }
        return;
    }
    PatternTracer& tracer = *tracer_.Get();
    const int expected = tracer.ExpectedTile();
    const int columns = tracer.Columns();
    const int tileCount = static_cast<int>(tracer.tiles.size());
    if (expected < 0 || tileCount == 0) {
        return;
    }
    // Tiles already done in the current pattern: with a chain of 4 and 3 left in the front entry,
    // 1 is traced. The front entry must not hold more than Chain() tiles, or the unsigned
    // subtraction wraps.
    const std::size_t traced =
        static_cast<std::size_t>(tracer.Chain()) - tracer.patternQueue.front().size();
    const float clumsiness = 1.0f - skill_;

    if (traced == 0) {
        // A new pattern: lift first, maybe hesitate, then press on its first tile.
        if (fingerDown_) {
            Lift();
            nextAction_ = now + kLiftPause;
            return;
        }
        // The flag lets a pattern's start be delayed once; without it the dice would be rolled
        // again after each wait. At skill 0.5 the chance is 0.2.
        if (!hesitated_ && Chance(clumsiness * 0.4f)) {
            // Long enough for the hint of the pattern to show.
            hesitated_ = true;
            nextAction_ = now + 2.2 + 1.5 * static_cast<double>(random_.Value());
            return;
        }
        hesitated_ = false;
        Press(expected);
        nextAction_ = now + kSlideStep;
        return;
    }

    if (fingerDown_ && Neighbours(currentTile_, expected, columns)) {
        if (Chance(clumsiness * 0.25f)) {
            // Slip onto a wrong neighbour of the current tile, then carry on from there.
            int candidates[4] = {currentTile_ - columns, currentTile_ + 1, currentTile_ + columns,
                                 currentTile_ - 1};
            // One of the four candidates is the expected tile, and others may lie off the board or
            // across a row edge. Such a pick falls through to the correct slide, so at skill 0 a
            // slip happens in at most 3/4 of the 0.25 chance.
            int pick = candidates[random_.Range(0, 4)];
            if (pick != expected && pick >= 0 && pick < tileCount &&
                Neighbours(currentTile_, pick, columns)) {
                Slide(pick);
                nextAction_ = now + kSlideStep;
                return;
            }
        }
        Slide(expected);
        nextAction_ = now + kSlideStep * (1.0 + clumsiness);
        return;
    }
    // Off the path: lift and press again on the expected tile.
    if (fingerDown_) {
        Lift();
        nextAction_ = now + kLiftPause;
        return;
    }
    Press(expected);
    nextAction_ = now + kSlideStep;
}

} // namespace tileback
