// SPDX-License-Identifier: MIT
#include "platform/core/Scheduler.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <memory>

namespace platform {

namespace {
// Frame times are sums of doubles; a due time that equals "now" up to rounding
// counts as reached, so a 1.0 s timer on a 1/60 s step fires on frame 60.
constexpr double kTimeEpsilon = 1e-6;
} // namespace

Scheduler::TimerId Scheduler::Start(double delay, std::optional<double> period,
                                    std::function<void()> action) {
    Timer timer;
    timer.id = ++nextId_;
    timer.first = clock_.Time() + std::max(0.0, delay);
    if (period) {
        timer.period = std::max(0.0, *period);
    }
    timer.startedFrame = clock_.FrameCount();
    timer.action = std::move(action);
    timers_.push_back(std::move(timer));
    return nextId_;
}

Scheduler::~Scheduler() {
    // A handle disposed after this would cancel a timer of a dead scheduler.
    assert(handles_ == 0 && "a timer's handle must not outlive its scheduler");
}

Disposable Scheduler::StartHeld(double delay, std::optional<double> period,
                                std::function<void()> action) {
    const bool oneShot = !period;
    TimerId id = Start(delay, period, std::move(action));
    ++handles_;
    auto release = [this, id] {
        Cancel(id);
        --handles_;
    };
    if (!oneShot) {
        return Disposable(release); // a periodic timer never ends by itself
    }
    auto ended = std::make_shared<EndSignal>();
    timers_.back().ended = ended;
    return Disposable(release, std::move(ended));
}

Disposable Scheduler::StartPaced(double interval, std::function<bool(std::int64_t n)> onFiring) {
    // The handle owns the state; the timers hold it weakly, so disposing the
    // handle frees the callback and what it captured.
    struct State {
        TimerId current = 0;
        std::int64_t n = 0;
        std::function<bool(std::int64_t)> onFiring;
        EndSignal ended;
    };
    auto state = std::make_shared<State>();
    state->onFiring = std::move(onFiring);
    std::weak_ptr<State> weak = state;
    state->current = Start(0.0, std::nullopt, [this, weak, interval] {
        auto s = weak.lock();
        if (!s) {
            return;
        }
        if (!s->onFiring(s->n++)) {
            s->ended.Notify();
            return;
        }
        s->current = Start(interval, interval, [this, weak] {
            auto s2 = weak.lock();
            if (s2 && !s2->onFiring(s2->n++)) {
                Cancel(s2->current);
                s2->ended.Notify();
            }
        });
    });
    ++handles_;
    std::shared_ptr<EndSignal> ended(state, &state->ended);
    return Disposable(
        [this, state] {
            Cancel(state->current);
            --handles_;
        },
        std::move(ended));
}

Scheduler::Timer* Scheduler::Find(TimerId id) {
    // Ids grow with the index, so a binary search finds a timer quickly.
    auto it = std::lower_bound(timers_.begin(), timers_.end(), id,
                               [](const Timer& t, TimerId value) { return t.id < value; });
    return it != timers_.end() && it->id == id ? &*it : nullptr;
}

void Scheduler::Cancel(TimerId id) {
    if (Timer* timer = Find(id)) {
        timer->active = false;
        if (!ticking_) {
            // The action may own captured state; release it now, not at the next tick.
            timer->action = nullptr;
        }
        // A held one-shot timer cancelled by its id has ended too.
        if (std::shared_ptr<EndSignal> ended = std::move(timer->ended)) {
            ended->Notify();
        }
    }
}

bool Scheduler::IsActive(TimerId id) const {
    auto* self = const_cast<Scheduler*>(this);
    const Timer* timer = self->Find(id);
    return timer && timer->active;
}

std::size_t Scheduler::ActiveCount() const {
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.active; }));
}

void Scheduler::Tick() {
    assert(!ticking_ && "Scheduler::Tick must not be called from inside itself");
    const double now = clock_.Time();
    const std::int64_t frame = clock_.FrameCount();

    struct Due {
        double due;
        TimerId id;
    };
    std::vector<Due> due;
    for (const Timer& t : timers_) {
        if (t.active && t.startedFrame < frame && t.Due() <= now + kTimeEpsilon) {
            due.push_back({t.Due(), t.id});
        }
    }
    std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        return a.due != b.due ? a.due < b.due : a.id < b.id;
    });

    std::exception_ptr failure;
    ticking_ = true;
    for (const Due& d : due) {
        Timer* timer = Find(d.id);
        if (!timer || !timer->active) {
            continue;
        }
        // Take the action out of the list: it may start timers, which can move the vector.
        // A one-shot timer fires once, so its action and what it captured go with this call.
        std::function<void()> action;
        std::shared_ptr<EndSignal> ended;
        if (timer->period) {
            ++timer->firings;
            action = timer->action;
        } else {
            timer->active = false;
            action = std::move(timer->action);
            ended = std::move(timer->ended);
        }
        try {
            action();
        } catch (...) {
            if (!failure) {
                failure = std::current_exception();
            }
        }
        if (ended) {
            ended->Notify();
        }
    }
    ticking_ = false;

    std::erase_if(timers_, [](const Timer& t) { return !t.active; });
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace platform
