// SPDX-License-Identifier: MIT
#pragma once

// Frames for network tests: a manual frame clock and its scheduler, and a
// loop that polls an HttpClient once a frame, as the App's network step does,
// with a short real pause between frames so the transfers can progress.

#include "platform/core/FrameClock.h"
#include "platform/core/Scheduler.h"
#include "platform/net/HttpClient.h"

#include <chrono>
#include <functional>
#include <thread>

namespace platform::testing {

class NetFrames {
public:
    explicit NetFrames(net::HttpClient& client) : client_(client) {}

    FrameClock clock;
    Scheduler scheduler{clock};

    // One frame: clock, network poll, timers.
    void Frame() {
        clock.Advance(1.0 / 60);
        client_.Poll();
        scheduler.Tick();
    }
    // Runs frames until `done` holds or `limit` of real time has passed;
    // returns whether `done` held. Frames stay apart by about a millisecond.
    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::duration<double> limit = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            Frame();
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Runs frames for `span` of real time.
    void RunFor(std::chrono::duration<double> span) {
        RunUntil([] { return false; }, span);
    }

private:
    net::HttpClient& client_;
};

} // namespace platform::testing
