// SPDX-License-Identifier: MIT
#pragma once

#include "platform/rx/Sink.h"

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace platform::rx {

template <class T> class Observer;

namespace detail {

// The sink at the end of a chain: it hands each notification to the callbacks
// given to Subscribe. An absent error callback drops the error; an exception
// thrown by the item callback ends this subscription with that error, so it
// never unwinds through the subject or timer that delivered the item.
template <class T> class CallbackSink final : public Sink<T> {
public:
    CallbackSink(std::function<void(const T&)> onNext,
                 std::function<void(std::exception_ptr)> onError, std::function<void()> onCompleted)
        : onNext_(std::move(onNext)), onError_(std::move(onError)),
          onCompleted_(std::move(onCompleted)) {}

private:
    void HandleNext(const T& value) override {
        if (!onNext_) {
            return;
        }
        try {
            onNext_(value);
        } catch (...) {
            this->Error(std::current_exception());
        }
    }
    void HandleError(std::exception_ptr error) override {
        if (onError_) {
            onError_(std::move(error));
        }
    }
    void HandleCompleted() override {
        if (onCompleted_) {
            onCompleted_();
        }
    }

    std::function<void(const T&)> onNext_;
    std::function<void(std::exception_ptr)> onError_;
    std::function<void()> onCompleted_;
};

// The sink at the end of a chain subscribed with a lone item function, which
// it calls directly; errors and the completion go nowhere, as with absent
// callbacks above.
template <class T, class F> class FunctionSink final : public Sink<T> {
public:
    explicit FunctionSink(F onNext) : onNext_(std::move(onNext)) {}

private:
    void HandleNext(const T& value) override {
        try {
            onNext_(value);
        } catch (...) {
            this->Error(std::current_exception());
        }
    }
    void HandleError(std::exception_ptr) override {}
    void HandleCompleted() override {}

    F onNext_;
};

// True for a function of one item that is neither an observer nor a
// std::function (those take the general path, which copes with an empty one).
template <class F, class T>
constexpr bool kIsItemFunction = std::is_invocable_v<F&, const T&> &&
                                 !std::is_same_v<std::decay_t<F>, Observer<T>> &&
                                 !std::is_same_v<std::decay_t<F>, std::function<void(const T&)>>;

} // namespace detail

// What a stream delivers to: a cheap, copyable handle on one subscription's
// sink. A Create recipe receives one and calls OnNext, then OnError or
// OnCompleted; calls after the end, or after the subscriber disposed, are
// ignored, so a recipe never needs to check before it calls.
template <class T> class Observer {
public:
    // An observer that ignores everything.
    Observer() = default;
    // An observer that calls these callbacks; absent ones are skipped.
    Observer(std::function<void(const T&)> onNext,
             std::function<void(std::exception_ptr)> onError = {},
             std::function<void()> onCompleted = {})
        : sink_(std::make_shared<detail::CallbackSink<T>>(std::move(onNext), std::move(onError),
                                                          std::move(onCompleted))) {}
    // An observer that delivers to an operator's sink.
    explicit Observer(std::shared_ptr<Sink<T>> sink) : sink_(std::move(sink)) {}

    // Delivers an item.
    void OnNext(const T& value) const {
        if (sink_) {
            sink_->Next(value);
        }
    }
    // Ends the stream with an error.
    void OnError(std::exception_ptr error) const {
        if (sink_) {
            sink_->Error(std::move(error));
        }
    }
    // Ends the stream normally.
    void OnCompleted() const {
        if (sink_) {
            sink_->Completed();
        }
    }
    // True once the subscription has ended: later notifications go nowhere.
    bool IsStopped() const { return !sink_ || sink_->IsStopped(); }

    // ReactiveX spellings of OnNext, OnError and OnCompleted, for recipes that name them so.
    void onNext(const T& value) const { OnNext(value); }
    // Same as OnError.
    void onError(std::exception_ptr error) const { OnError(std::move(error)); }
    // Same as OnCompleted.
    void onCompleted() const { OnCompleted(); }

    // Ties `upstream` to this observer's subscription and returns the handle that
    // ends it; Observable::Subscribe uses it to join a recipe to its subscriber.
    // Once the subscription ends by itself, the handle leaves the owner it was added to.
    Disposable Bind(Disposable upstream) const {
        if (!sink_) {
            return Disposable();
        }
        sink_->Hold(std::move(upstream));
        // The signal lives in the sink and shares its ownership.
        std::shared_ptr<EndSignal> ended(sink_, &sink_->Ended());
        return Disposable([sink = sink_] { sink->Dispose(); }, std::move(ended));
    }

private:
    std::shared_ptr<Sink<T>> sink_;
};

} // namespace platform::rx
