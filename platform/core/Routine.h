// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Disposable.h"
#include "platform/core/FrameClock.h"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

class RoutineRunner;

// A stepwise routine: a C++20 coroutine that runs across frames. Write it as a
// function returning Routine and suspend with `co_await NextFrame()`,
// `co_await WaitSeconds(s)` or `co_await WaitUntil(condition)`; start it with
// RoutineRunner::Start, which runs it at once up to its first suspension.
class Routine {
public:
    struct promise_type {
        RoutineRunner* runner = nullptr;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Routine& operator=(Routine&&) = delete;
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) {
            handle_.destroy();
        }
    }

private:
    friend class RoutineRunner;
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle Release() { return std::exchange(handle_, nullptr); }
    Handle handle_;
};

// Suspends until the condition holds, checked once a frame from the next frame on.
struct WaitUntil {
    std::function<bool()> condition;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle);
    void await_resume() const noexcept {}
};

// Suspends until the next frame.
WaitUntil NextFrame();

// Runs the routines of the game. Each frame the App calls Step(), which
// resumes, in start order, every routine suspended in an earlier frame whose
// condition now holds. The handles it returns must not outlive it (a debug
// build checks this when the runner is destroyed); a handle leaves the
// CompositeDisposable it was added to once its routine has returned.
class RoutineRunner {
public:
    explicit RoutineRunner(const FrameClock& clock) : clock_(clock) {}
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;
    ~RoutineRunner();

    // Runs `routine` now up to its first suspension and keeps it until it ends.
    // Disposing the handle destroys the routine where it stands; the handle must
    // not outlive the runner.
    Disposable Start(Routine routine);
    // Resumes the routines whose condition holds; must not be called from inside a routine.
    void Step();
    std::size_t Count() const { return parked_.size(); }
    const FrameClock& Clock() const { return clock_; }

    // Suspends until `seconds` of game time have passed.
    WaitUntil WaitSeconds(double seconds) const;

private:
    friend struct WaitUntil;
    struct Parked {
        std::uint64_t id = 0;
        Routine::Handle handle;
        std::function<bool()> condition;
        std::int64_t frame = 0;
        bool waiting = false;
        bool stopRequested = false;
        // Notified when the routine returns.
        std::shared_ptr<EndSignal> ended;
    };
    void Park(Routine::Handle handle, std::function<bool()> condition);
    void Resume(std::uint64_t id);
    void Stop(std::uint64_t id);
    Parked* Find(std::uint64_t id);

    const FrameClock& clock_;
    std::vector<Parked> parked_;
    std::uint64_t nextId_ = 0;
    std::uint64_t running_ = 0;
    // Handles given out and not yet disposed; none may be left when the runner ends.
    std::size_t handles_ = 0;
    bool stepping_ = false;
};

} // namespace platform
