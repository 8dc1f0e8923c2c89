// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace platform {

// The game's only clock: game time advanced once a frame by the App. Nothing
// in the game reads the wall clock; everything that waits counts this time.
class FrameClock {
public:
    // Starts frame `frameCount + 1`, `dt` seconds after the previous one.
    void Advance(double dt) {
        deltaTime_ = dt;
        time_ += dt;
        ++frameCount_;
    }

    // Duration of the last frame in seconds.
    float DeltaTime() const { return static_cast<float>(deltaTime_); }
    double DeltaTimeExact() const { return deltaTime_; }
    // Game time in seconds since the first frame began.
    double Time() const { return time_; }
    // Number of the current frame; 0 before the first one.
    std::int64_t FrameCount() const { return frameCount_; }

    // Puts the clock where another run's stood (a replayed round starts at
    // the very time its recording did, so sums of steps round alike).
    void Set(double time, std::int64_t frameCount) {
        time_ = time;
        frameCount_ = frameCount;
    }

private:
    double deltaTime_ = 0.0;
    double time_ = 0.0;
    std::int64_t frameCount_ = 0;
};

} // namespace platform
