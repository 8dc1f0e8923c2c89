// SPDX-License-Identifier: MIT
#include "platform/core/Routine.h"

#include <algorithm>
#include <cassert>

namespace platform {

// Drives coroutines across frames. Start resumes a routine at once; each co_await on a WaitUntil
// lands in await_suspend, which parks the condition with the runner, and Step later tests parked
// conditions and resumes the routines whose condition holds. Entries are looked up afresh by id or
// handle, because a running routine can start or stop others and so move the list.
void WaitUntil::await_suspend(Routine::Handle handle) {
    RoutineRunner* runner = handle.promise().runner;
    assert(runner && "a routine must be started by a RoutineRunner");
    runner->Park(handle, std::move(condition));
}

WaitUntil NextFrame() {
    // The condition is trivially true; the delay comes from Step, which skips entries parked in
    // the current frame.
    return WaitUntil{[] { return true; }};
}

WaitUntil RoutineRunner::WaitSeconds(double seconds) const {
    const FrameClock* clock = &clock_;
    double until = clock_.Time() + seconds;
    // The tolerance absorbs rounding in summed frame times: with until at 3.0, a clock reading
    // 2.9999999 counts as reached, 2.9999 does not.
    return WaitUntil{[clock, until] { return clock->Time() + 1e-6 >= until; }};
}

RoutineRunner::~RoutineRunner() {
    // Taken out first: a routine's frame may hold handles that stop other routines.
    std::vector<Parked> parked = std::move(parked_);
    parked_.clear();
    for (Parked& p : parked) {
        if (p.handle) {
            p.handle.destroy();
        }
    }
    // A handle disposed after this would stop a routine of a dead runner.
    assert(handles_ == 0 && "a routine's handle must not outlive its runner");
}

RoutineRunner::Parked* RoutineRunner::Find(std::uint64_t id) {
    auto it =
        std::find_if(parked_.begin(), parked_.end(), [id](const Parked& p) { return p.id == id; });
    return it != parked_.end() ? &*it : nullptr;
}

Disposable RoutineRunner::Start(Routine routine) {
    Parked p;
    p.id = ++nextId_;
    p.handle = routine.Release();
    p.handle.promise().runner = this;
    p.frame = clock_.FrameCount();
    p.ended = std::make_shared<EndSignal>();
    std::shared_ptr<EndSignal> ended = p.ended;
    // Listed before the first resume, since the first co_await calls Park, which must find this
    // handle in the list.
    parked_.push_back(std::move(p));
    std::uint64_t id = nextId_;
    Resume(id);
    ++handles_;
    return Disposable(
        [this, id] {
            Stop(id);
            --handles_;
        },
        std::move(ended));
}

void RoutineRunner::Park(Routine::Handle handle, std::function<bool()> condition) {
    auto it = std::find_if(parked_.begin(), parked_.end(),
                           [&](const Parked& p) { return p.handle == handle; });
    assert(it != parked_.end());
    it->condition = std::move(condition);
    it->frame = clock_.FrameCount();
    it->waiting = true;
}

void RoutineRunner::Resume(std::uint64_t id) {
    Parked* p = Find(id);
    if (!p) {
        return;
    }
    p->waiting = false;
    Routine::Handle handle = p->handle;
    running_ = id;
    handle.resume();
    running_ = 0;
    p = Find(id);
    if (p && p->stopRequested && !handle.done()) {
        std::erase_if(parked_, [id](const Parked& q) { return q.id == id; });
        handle.destroy();
        return;
    }
    if (handle.done()) {
        // The promise lives in the coroutine frame, so the error is copied out before destroy.
        // Rethrowing comes last, when the entry is removed and the end signalled.
        std::exception_ptr error = handle.promise().error;
        std::shared_ptr<EndSignal> ended = p ? std::move(p->ended) : nullptr;
        std::erase_if(parked_, [id](const Parked& q) { return q.id == id; });
        handle.destroy();
        if (ended) {
            ended->Notify();
        }
        if (error) {
            std::rethrow_exception(error);
        }
    }
}

void RoutineRunner::Stop(std::uint64_t id) {
    if (id == running_) {
        // A routine cannot be destroyed while it runs; end it when it suspends.
        if (Parked* p = Find(id)) {
            p->stopRequested = true;
        }
        return;
    }
    auto it =
        std::find_if(parked_.begin(), parked_.end(), [id](const Parked& p) { return p.id == id; });
    if (it != parked_.end()) {
        Routine::Handle handle = it->handle;
        // Erased before destroy, because destructors in the frame may call Stop for other routines
        // and shift the list.
        parked_.erase(it);
        handle.destroy();
    }
}

void RoutineRunner::Step() {
    assert(!stepping_ && "RoutineRunner::Step must not be called from inside a routine");
    const std::int64_t frame = clock_.FrameCount();
    // Holds ids rather than pointers, as resumed routines may add or remove entries; a routine
    // started during this pass waits for a later frame.
    std::vector<std::uint64_t> ready;
    for (const Parked& p : parked_) {
        if (p.waiting && p.frame < frame) {
            ready.push_back(p.id);
        }
    }
    stepping_ = true;
    try {
        for (std::uint64_t id : ready) {
            Parked* p = Find(id);
            if (p && p->waiting && p->condition && p->condition()) {
                Resume(id);
            }
        }
    } catch (...) {
        // The exception ends this pass; ready routines not yet reached stay parked and are tested
        // again by the next Step.
        stepping_ = false;
        throw;
    }
    stepping_ = false;
}

} // namespace platform
