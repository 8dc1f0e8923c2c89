// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Disposable.h"
#include "platform/core/Scheduler.h"
#include "platform/rx/Observable.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// The streams that start a chain: fixed values, the empty and failing ones,
// deferred construction, and timers on the frame clock's scheduler.

namespace platform::rx {

// Emits every value in order, then completes, all during the subscription.
template <class T> Observable<T> FromVector(std::vector<T> values) {
    auto shared = std::make_shared<const std::vector<T>>(std::move(values));
    return Observable<T>::Create([shared](Observer<T> observer) {
        for (const T& value : *shared) {
            if (observer.IsStopped()) {
                return Disposable();
            }
            observer.OnNext(value);
        }
        observer.OnCompleted();
        return Disposable();
    });
}

// Emits the listed values in order, then completes, all during the subscription.
template <class T> Observable<T> FromVector(std::initializer_list<T> values) {
    return FromVector(std::vector<T>(values));
}

// Emits `value`, then completes, during the subscription.
template <class T> Observable<T> Return(T value) {
    return FromVector(std::vector<T>{std::move(value)});
}

// Completes at once without an item.
template <class T> Observable<T> Empty() {
    return Observable<T>::Create([](Observer<T> observer) {
        observer.OnCompleted();
        return Disposable();
    });
}

// Never emits and never ends.
template <class T> Observable<T> Never() {
    return Observable<T>();
}

// Fails at once with `error`.
template <class T> Observable<T> Throw(std::exception_ptr error) {
    return Observable<T>::Create([error](Observer<T> observer) {
        observer.OnError(error);
        return Disposable();
    });
}

// Builds the stream anew for every subscriber by calling `factory`; an exception it throws becomes
// the error.
template <class T> Observable<T> Defer(std::function<Observable<T>()> factory) {
    return Observable<T>::Create([factory = std::move(factory)](Observer<T> observer) {
        return factory().Subscribe(std::move(observer));
    });
}

// Same as Defer above, for a factory whose stream type is deduced.
template <class F>
requires std::is_invocable_v<F&>
auto Defer(F factory) -> std::decay_t<std::invoke_result_t<F&>> {
    using Stream = std::decay_t<std::invoke_result_t<F&>>;
    return Defer<typename Stream::ValueType>(std::function<Stream()>(std::move(factory)));
}

// Emits 0 after `due` seconds (0 means the next frame), then completes.
// The subscription must end before `scheduler` does (a debug build checks this).
inline Observable<std::int64_t> Timer(Scheduler& scheduler, double due) {
    Scheduler* timers = &scheduler;
    return Observable<std::int64_t>::Create([timers, due](Observer<std::int64_t> observer) {
        return timers->StartHeld(due, std::nullopt, [observer] {
            observer.OnNext(0);
            observer.OnCompleted();
        });
    });
}

// Emits 0 after `due` seconds, then 1, 2, ... every `period` seconds on a drift-free grid.
// The subscription must end before `scheduler` does (a debug build checks this).
inline Observable<std::int64_t> Timer(Scheduler& scheduler, double due, double period) {
    Scheduler* timers = &scheduler;
    return Observable<std::int64_t>::Create([timers, due, period](Observer<std::int64_t> observer) {
        // The count lives outside the action: the scheduler runs a copy of the action each time.
        auto next = std::make_shared<std::int64_t>(0);
        return timers->StartHeld(due, period, [observer, next] { observer.OnNext((*next)++); });
    });
}

// Emits 0, 1, 2, ... every `period` seconds, the first one `period` from now.
inline Observable<std::int64_t> Interval(Scheduler& scheduler, double period) {
    return Timer(scheduler, period, period);
}

} // namespace platform::rx
