// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Disposable.h"
#include "platform/rx/Observable.h"
#include "platform/rx/OperatorSink.h"

#include <concepts>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace platform::rx {

namespace detail {

// Passes one source's items on for Merge and completes the merged stream with the last source.
template <class T> class MergeSink final : public OperatorSink<T, T> {
public:
    MergeSink(Observer<T> down, std::shared_ptr<std::size_t> running)
        : OperatorSink<T, T>(std::move(down)), running_(std::move(running)) {}

private:
    void HandleNext(const T& value) override { this->down_.OnNext(value); }
    void HandleCompleted() override {
        if (--*running_ == 0) {
            this->down_.OnCompleted();
        }
    }

    std::shared_ptr<std::size_t>
        running_; // sources not yet completed, shared by the subscription's sinks
};

} // namespace detail

// Passes on the items of all sources as they come; completes when every source
// has, and the first error ends it. Sources are subscribed in order.
template <class T> Observable<T> Merge(std::vector<Observable<T>> sources) {
    auto shared = std::make_shared<const std::vector<Observable<T>>>(std::move(sources));
    return Observable<T>::Create([shared](Observer<T> down) {
        auto running = std::make_shared<std::size_t>(shared->size());
        if (shared->empty()) {
            down.OnCompleted();
            return Disposable();
        }
        std::vector<Disposable> subscriptions;
        subscriptions.reserve(shared->size());
        for (const Observable<T>& source : *shared) {
            if (down.IsStopped()) {
                break;
            }
            subscriptions.push_back(source.Subscribe(
                Observer<T>(std::make_shared<detail::MergeSink<T>>(down, running))));
        }
        return detail::Bundle(std::move(subscriptions));
    });
}

// Same as Merge above, for sources listed as arguments.
template <class T, class... More>
requires(std::same_as<More, Observable<T>>&&...) Observable<T> Merge(Observable<T> first,
                                                                     More... more) {
    return Merge(std::vector<Observable<T>>{std::move(first), std::move(more)...});
}

} // namespace platform::rx
