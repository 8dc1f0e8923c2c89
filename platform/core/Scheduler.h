// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Disposable.h"
#include "platform/core/FrameClock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// Timers on the frame clock. Each frame the App calls Tick(), which fires the
// timers that are due (due time <= now), earliest due first, then in the order
// they were started. A timer started in a frame fires at the earliest in the
// next one, so a delay of 0 means "next frame". A periodic timer keeps a
// drift-free grid (first + k * period) and fires at most once a frame, catching
// up one firing per frame when behind; a period of 0 fires every frame.
//
// The handles it returns must not outlive it (a debug build checks this when
// the scheduler is destroyed). A handle on a one-shot timer, or on a paced
// series, leaves the CompositeDisposable it was added to once the timer has
// fired or the series has stopped.
class Scheduler {
public:
    using TimerId = std::uint64_t;

    explicit Scheduler(const FrameClock& clock) : clock_(clock) {}
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    // Starts a timer whose first firing is `delay` seconds from now and, if
    // `period` is given, repeats every `period` seconds until cancelled.
    TimerId Start(double delay, std::optional<double> period, std::function<void()> action);
    // Starts a timer and returns a handle that cancels it when disposed. The
    // handle must not outlive the scheduler.
    Disposable StartHeld(double delay, std::optional<double> period, std::function<void()> action);
    // Stops a timer; it fires no more, even later in the current Tick.
    void Cancel(TimerId id);
    bool IsActive(TimerId id) const;
    std::size_t ActiveCount() const;

    // Fires the timers due now. Called once a frame by the App; must not be
    // called from inside itself (from a timer's action). A timer that throws
    // does not hold back the others: every timer due in the frame fires, then
    // the first exception is rethrown.
    void Tick();

    // A paced series: the first firing (n = 0) comes in the next frame, then one
    // every `interval` seconds counted from that first firing (every frame for
    // an interval of 0), for as long as `onFiring` returns true. The handle
    // stops it; it must not outlive the scheduler.
    Disposable StartPaced(double interval, std::function<bool(std::int64_t n)> onFiring);

private:
    struct Timer {
        TimerId id = 0;
        double first = 0.0;
        std::optional<double> period;
        std::int64_t firings = 0;
        std::int64_t startedFrame = 0;
        bool active = true;
        std::function<void()> action;
        // Notified when a one-shot timer started by StartHeld has fired.
        std::shared_ptr<EndSignal> ended;
        double Due() const {
            return period ? first + static_cast<double>(firings) * *period : first;
        }
    };
    Timer* Find(TimerId id);

    const FrameClock& clock_;
    std::vector<Timer> timers_;
    TimerId nextId_ = 0;
    // Handles given out and not yet disposed; none may be left when the scheduler ends.
    std::size_t handles_ = 0;
    bool ticking_ = false;
};

} // namespace platform
