// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Disposable.h"
#include "platform/input/InputEvent.h"
#include "protocol/RoundRecord.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {
class Simulation;
}

namespace tileback {

// Records the rounds a Simulation plays. The game calls Begin() as scene
// "Main" is loaded (with the seed the round was given); from then on every
// pointer event, Escape key and change of the window's focus (which pauses
// the round) that comes to a step is written down with
// its step, its pointer's number and its scene point, and whether the UI
// took the press, until the game controller ends the round: TakeFinished()
// then hands the record over. Also makes the simulation judge every pointer
// at its scene point on the record's grid, so that what was judged live is
// what a replay judges. Must not outlive the simulation.
class RoundRecorder {
public:
    RoundRecorder(platform::Simulation& sim, std::string buildId);
    RoundRecorder(const RoundRecorder&) = delete;
    RoundRecorder& operator=(const RoundRecorder&) = delete;
    ~RoundRecorder();

    // A round begins now, as scene "Main" has been built, with `seed`, on
    // the scene data of hash `sceneHash`.
    void Begin(std::uint64_t seed, std::uint64_t sceneHash);
    // The record of the round that ended in the last step, once.
    std::optional<protocol::RoundRecord> TakeFinished();
    // Called with each finished record as its round ends, before the scene
    // it leads to is built (then TakeFinished has nothing).
    void SetOnFinished(std::function<void(protocol::RoundRecord)> onFinished) {
        onFinished_ = std::move(onFinished);
    }
    // Whether a round is being recorded.
    bool Recording() const { return recording_; }

private:
    void Observe(std::uint64_t step, const std::vector<platform::InputEvent>& events);
    void AfterStep();
    void Finish();
    std::optional<std::uint8_t> PointerNumber(const platform::InputEvent& e);

    platform::Simulation& sim_;
    std::string buildId_;
    bool recording_ = false;
    bool ended_ = false;
    // The window's focus as the round's record last had it.
    bool focused_ = true;
    std::uint64_t firstStep_ = 0;
    protocol::RoundRecord record_;
    std::optional<protocol::RoundRecord> finished_;
    std::function<void(protocol::RoundRecord)> onFinished_;
    platform::Disposable endListener_;
    // Live pointer ids by their record number; fingers hold one while down.
    std::unordered_map<std::int64_t, std::uint8_t> numbers_;
    std::array<bool, protocol::RoundRecord::kMaxFingers> taken_{};
};

// Makes `sim` judge every pointer event at its scene point on the record
// grid (where the scene has a camera): the rule live rounds and replays share.
void JudgeOnRecordGrid(platform::Simulation& sim);

} // namespace tileback
