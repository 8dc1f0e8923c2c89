// SPDX-License-Identifier: MIT
#include "replay/RoundMeasures.h"

#include "platform/scene/Engine.h"
#include "play/GameController.h"
#include "play/PatternTracer.h"
#include "play/ScoreManager.h"
#include "board/Tile.h"
#include "replay/RoundReplay.h"

#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tileback {

namespace {

using Record = protocol::RoundRecord;

// A position in the record's whole grid units, so that tile centres and pointer events can be
// compared for exact equality.
struct GridPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// Counts the steps in which a pointer held down moved further than `limit`
// grid units, from where it was when the step began to where it was at its end.
int CountJumps(const Record& record, double limit) {
    struct Pointer {
        GridPoint at;
        GridPoint stepStart;
        std::uint32_t step = 0;
        bool down = false;
    };
    std::unordered_map<std::uint8_t, Pointer> pointers;
    std::vector<std::uint8_t> moved;
    int jumps = 0;
    std::uint32_t step = 0;
    // Judges the step just finished by the straight distance between its start and end, so a
    // finger that goes out and comes back within one step does not count as a jump.
    const auto closeStep = [&] {
        for (const std::uint8_t p : moved) {
            const Pointer& ptr = pointers[p];
            const double dx = ptr.at.x - ptr.stepStart.x;
            const double dy = ptr.at.y - ptr.stepStart.y;
            if (std::sqrt(dx * dx + dy * dy) > limit) {
                ++jumps;
            }
        }
        moved.clear();
    };
    for (const Record::Event& e : record.events) {
        // Relies on events being in step order: the first event of a later step closes the one
        // before it.
        if (e.step != step) {
            closeStep();
            step = e.step;
        }
        using K = Record::Event::Kind;
        if (e.kind == K::KeyDown || e.kind == K::KeyUp) {
            continue;
        }
        Pointer& ptr = pointers[e.pointer];
        if (e.kind == K::Press || e.kind == K::PressTakenByUi) {
            // A press may land anywhere: a new finger is no jump.
            ptr.at = {e.x, e.y};
            ptr.down = true;
            ptr.step = 0;
            continue;
        }
        if (ptr.down) {
            // The pointer's first movement in this step: keep where it was before the move, since
            // `at` is overwritten below. Later movements in the step change only `at`.
            if (ptr.step != step) {
                ptr.step = step;
                ptr.stepStart = ptr.at;
                moved.push_back(e.pointer);
            }
        }
        ptr.at = {e.x, e.y};
        if (e.kind == K::Release) {
            ptr.down = false;
        }
    }
    // No later event closes the last step, so it is judged here.
    closeStep();
    return jumps;
}

// The first awake component of exactly type T, or null.
template <class T> T* First(platform::Engine& engine) {
    const auto& all = engine.scenes.ComponentsOfExactType<T>();
    return all.empty() ? nullptr : static_cast<T*>(all.front());
}

// Measures while `replay` plays the record, handing it the watcher.
template <class Replay>
std::optional<RoundMeasures> Measure(const Record& record, HumanLimits limits, Replay&& replay) {
    RoundMeasures m;
    std::vector<GridPoint> centres;
    // When the pattern to trace became so, and whether its first tile is traced.
    std::optional<std::uint32_t> becameAt;
    bool started = false;
    int completed = 0;
    // May be fractional: if a step lasted 0.02 s, 0.150 s would be 7.5 steps, so a start 7 steps
    // after the pattern became current is quick and one after 8 is not.
    const double quickSteps = limits.quickStartSeconds / record.stepSeconds;
    // The round's own parts, looked for until found: they last as long as
    // the replay's scene, which no load replaces.
    PatternTracer* tracer = nullptr;
    GameController* controller = nullptr;
    ScoreManager* scoring = nullptr;
    const auto watch = [&](platform::Engine& engine, std::uint32_t step) {
        if (!tracer || !controller || !scoring) {
            tracer = First<PatternTracer>(engine);
            controller = First<GameController>(engine);
            scoring = First<ScoreManager>(engine);
            if (!tracer || !controller || !scoring) {
                return;
            }
        }
        // Taken from the live tiles during the replay, because the scoring of positions below runs
        // after it has ended.
        if (centres.empty()) {
            for (const Tile* tile : tracer->tiles) {
                const platform::Vec3 at = tile->GetTransform().Position();
                centres.push_back({Record::ToGrid(at.x), Record::ToGrid(at.y)});
            }
        }
        // Nothing is counted until play begins; the step in which it begins only sets the starting
        // point.
        if (!becameAt) {
            if (controller->gameState == GameState::Play) {
                becameAt = step;
            }
            return;
        }
        // Reads becameAt at the moment of the call, so it has to be asked before becameAt moves on
        // to the next pattern.
        const auto quick = [&] { return static_cast<double>(step - *becameAt) < quickSteps; };
        if (scoring->pathsCompleted > completed) {
            // Patterns completed within one step each began too soon after the one before.
            const int finished = scoring->pathsCompleted - completed;
            // The pattern was begun and completed between two calls of the watcher, so its start
            // was not seen and is counted now.
            if (!started) {
                m.starts += 1;
                m.quickStarts += quick() ? 1 : 0;
            }
            // If pathsCompleted goes from 3 to 5 while a start was already counted, finished is 2
            // and this adds the one start still missing.
            m.starts += finished - 1;
            m.quickStarts += finished - 1;
            completed = scoring->pathsCompleted;
            becameAt = step;
            started = false;
        }
        // A front pattern shorter than the chain length has had tiles taken off it, which is how a
        // traced first tile is recognised. This comes after the completion block, so a next
        // pattern begun in the same step is measured from that step and counts as quick.
        const bool traced = !tracer->patternQueue.empty() &&
                            static_cast<int>(tracer->patternQueue.front().size()) < tracer->Chain();
        if (traced && !started) {
            started = true;
            m.starts += 1;
            m.quickStarts += quick() ? 1 : 0;
        }
    };
    // Fills the measures through the watcher's references to the locals above, so the replay has
    // to finish before this call returns.
    const std::optional<int> score = replay(watch);
    if (!score) {
        return std::nullopt;
    }
    m.score = *score;
    m.seconds = record.steps * record.stepSeconds;
    double pitch = 0.0;
    // The distance between the first two tiles in the list stands for one tile. With a pitch of
    // 100 and a limit of 3 tiles, a move of (180, 240) is exactly 300 and is no jump. With fewer
    // than two tiles, the pitch stays 0 and jumps are not counted.
    if (centres.size() >= 2) {
        const double dx = centres[1].x - centres[0].x;
        const double dy = centres[1].y - centres[0].y;
        pitch = std::sqrt(dx * dx + dy * dy);
    }
    m.jumps = pitch > 0.0 ? CountJumps(record, limits.jumpTiles * pitch) : 0;
    for (const Record::Event& e : record.events) {
        using K = Record::Event::Kind;
        if (e.kind == K::KeyDown || e.kind == K::KeyUp || e.kind == K::PressTakenByUi) {
            continue;
        }
        ++m.positions;
        for (const GridPoint& c : centres) {
            if (c.x == e.x && c.y == e.y) {
                ++m.onCentre;
                // One event counts once, even if two centres fall on the same grid point.
                break;
            }
        }
    }
    return m;
}

} // namespace

// Both overloads measure alike and differ only in where ReplayScore() gets its scenes.
std::optional<RoundMeasures> MeasureRound(const Record& record, const std::string& scenesDir,
                                          HumanLimits limits) {
    return Measure(record, limits,
                   [&](const ReplayWatcher& watch) { return ReplayScore(record, scenesDir, watch); });
}

std::optional<RoundMeasures> MeasureRound(const Record& record, const RoundScenes& scenes,
                                          HumanLimits limits) {
    return Measure(record, limits,
                   [&](const ReplayWatcher& watch) { return ReplayScore(record, scenes, watch); });
}

} // namespace tileback
