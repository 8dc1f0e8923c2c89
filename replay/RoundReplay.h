// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/RoundRecord.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {
class Simulation;
class Engine;
} // namespace platform

namespace tileback {

class RoundScenes;

// Plays a recorded round's input into a Simulation: each step, the events
// recorded for it, at their scene points (and at the screen pixels the
// current camera shows those at, for the UI), with the world blind to the
// pointers whose press the UI took when the round was played. Must not
// outlive the simulation.
class RoundReplayer {
public:
    RoundReplayer(platform::Simulation& sim, const protocol::RoundRecord& record);
    RoundReplayer(const RoundReplayer&) = delete;
    RoundReplayer& operator=(const RoundReplayer&) = delete;
    ~RoundReplayer();

    // Sets the engine up as the round began: the settings in the store, the
    // clock, the seed. Call just before scene "Main" is built.
    static void PrepareRound(platform::Engine& engine, const protocol::RoundRecord& record);

    // Queues the events of round step `step` (from 1); call as that step
    // gathers its input.
    void Feed(std::uint32_t step);
    // Whether every step of the round has been fed.
    bool Done(std::uint32_t step) const { return step >= record_.steps; }

private:
    platform::Simulation& sim_;
    const protocol::RoundRecord& record_;
    std::size_t next_ = 0;
    // Whether the UI took each pointer's last press, by pointer id.
    std::unordered_map<std::int64_t, bool> takenByUi_;
};

// What replaying a record headless says of it.
struct RoundVerdict {
    enum class Kind { Matches, Differs, Malformed };
    Kind kind = Kind::Malformed;
    // The replay's score (Matches, Differs).
    int score = 0;
    // One line on what is wrong (Malformed).
    std::string error;
};

// Replays a record on the scene data of `scenesDir`, without drawing, and
// compares the score it comes to with the one it claims. A record that
// cannot be read, was made on other scene data, or names settings no game
// is played with is Malformed.
RoundVerdict VerifyRound(std::string_view bytes, const std::string& scenesDir);
// The same on scene data read ahead.
RoundVerdict VerifyRound(std::string_view bytes, const RoundScenes& scenes);

// Called after each step of a replay with the engine and the step (from 1).
using ReplayWatcher = std::function<void(platform::Engine& engine, std::uint32_t step)>;

// The score a record's round comes to when replayed, or nothing when its
// round does not end within its steps. The record must be well formed.
// `watch`, when given, sees the round after every step.
std::optional<int> ReplayScore(const protocol::RoundRecord& record, const std::string& scenesDir,
                               const ReplayWatcher& watch = {});
// The same on scene data read ahead: nothing is read or parsed.
std::optional<int> ReplayScore(const protocol::RoundRecord& record, const RoundScenes& scenes,
                               const ReplayWatcher& watch = {});

// The pointer id a record's pointer number is replayed as.
std::int64_t ReplayPointerId(std::uint8_t number);

} // namespace tileback
