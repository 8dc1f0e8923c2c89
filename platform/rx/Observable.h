// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Disposable.h"
#include "platform/core/Scheduler.h"
#include "platform/rx/Observer.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform::rx {

template <class T> class ConnectableObservable;
template <class S, class... Stages> class Pipe;

namespace detail {
template <class F> struct WhereStage;
template <class F> struct SelectStage;
template <class T> struct DistinctStage;
template <class F> struct DoStage;
} // namespace detail

// A cold stream of T: a recipe that runs anew for every subscriber, so each
// subscription gets its own instance of every step (its own last value, its
// own buffers, its own side effects). Operators return new observables and
// leave this one unchanged; copies are cheap and share the recipe.
//
// Subscribing returns a Disposable that ends the subscription silently: no
// completion follows, pending timers and items are dropped, and disposing twice
// is harmless. A subscription that completes or fails releases its upstream
// subscriptions and timers at once, and its handle then leaves the
// CompositeDisposable it was added to. Streams that run on a Scheduler must be
// disposed before that scheduler is destroyed (a debug build checks this).
template <class T> class Observable {
public:
    // The item type.
    using ValueType = T;
    // What runs for each subscriber: it starts the work and returns the handle that stops it.
    using Recipe = std::function<Disposable(Observer<T>)>;

    // A stream that never emits.
    Observable() = default;

    // Wraps a recipe; an exception it throws becomes the subscriber's error.
    static Observable Create(Recipe recipe) {
        return Observable(std::make_shared<const Recipe>(std::move(recipe)));
    }

    // Runs the recipe for a new subscriber with these callbacks; absent ones are skipped.
    Disposable Subscribe(std::function<void(const T&)> onNext,
                         std::function<void(std::exception_ptr)> onError = {},
                         std::function<void()> onCompleted = {}) const {
        return Subscribe(
            Observer<T>(std::move(onNext), std::move(onError), std::move(onCompleted)));
    }
    // Subscribes a lone item function, called without a std::function between.
    template <class F, class = std::enable_if_t<detail::kIsItemFunction<F, T>>>
    Disposable Subscribe(F onNext) const {
        return Subscribe(
            Observer<T>(std::make_shared<detail::FunctionSink<T, F>>(std::move(onNext))));
    }
    // Runs the recipe for `observer`.
    Disposable Subscribe(Observer<T> observer) const {
        if (observer.IsStopped()) {
            return Disposable();
        }
        Disposable upstream;
        if (recipe_) {
            try {
                upstream = (*recipe_)(observer);
            } catch (...) {
                observer.OnError(std::current_exception());
            }
        }
        return observer.Bind(std::move(upstream));
    }

    // Passes the items for which `predicate` holds. This operator and the next
    // three return a Pipe, which runs a run of them as one step (see Pipe.h).
    template <class F> Pipe<T, detail::WhereStage<F>> Where(F predicate) const;
    // Maps each item through `selector`.
    template <class F> Pipe<T, detail::SelectStage<F>> Select(F selector) const;
    // Passes the first item, then each one that differs from the last one passed.
    Pipe<T, detail::DistinctStage<T>> DistinctUntilChanged() const;
    // Runs `action` on each item before passing it on.
    template <class F> Pipe<T, detail::DoStage<F>> Do(F action) const;
    // Passes the first `count` items and completes right after the last of them.
    Observable Take(std::int64_t count) const;
    // Passes items until `other` emits its first item, then completes.
    template <class U> Observable TakeUntil(Observable<U> other) const;
    // Emits each running value of `accumulator(acc, item)`, starting from `seed`.
    template <class A, class F> Observable<A> Scan(A seed, F accumulator) const;
    // Emits consecutive groups of `count` items.
    Observable<std::vector<T>> Buffer(std::size_t count) const;
    // Emits groups of `count` items, a new group opening every `skip` items.
    Observable<std::vector<T>> Buffer(std::size_t count, std::size_t skip) const;
    // Emits the latest item once `seconds` have passed without another.
    Observable Throttle(Scheduler& scheduler, double seconds) const;
    // Subscribes to this stream again each time it completes.
    Observable Repeat() const;
    // Shares one subscription to this stream among subscribers, once connected.
    ConnectableObservable<T> Publish() const;
    // Shares one subscription while anyone is subscribed: Publish().RefCount().
    Observable Share() const;

private:
    explicit Observable(std::shared_ptr<const Recipe> recipe) : recipe_(std::move(recipe)) {}

    std::shared_ptr<const Recipe> recipe_;
};

} // namespace platform::rx

// The operators are defined in their own headers; they come with this one so
// that every method above is usable wherever Observable is.
#include "platform/rx/ConnectableObservable.h"
#include "platform/rx/Operators.h"
#include "platform/rx/Pipe.h"
#include "platform/rx/Repeat.h"
#include "platform/rx/Throttle.h"
