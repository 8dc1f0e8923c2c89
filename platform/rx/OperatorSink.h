// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Disposable.h"
#include "platform/rx/Observer.h"
#include "platform/rx/Sink.h"

#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace platform::rx::detail {

// The common shape of an operator step: a sink that receives T from upstream
// and delivers U downstream. By default it passes the end of the stream on
// unchanged; operators override what they change.
template <class T, class U> class OperatorSink : public Sink<T> {
public:
    explicit OperatorSink(Observer<U> down) : down_(std::move(down)) {}

protected:
    void HandleError(std::exception_ptr error) override { down_.OnError(std::move(error)); }
    void HandleCompleted() override { down_.OnCompleted(); }
    bool DownstreamStopped() const override { return down_.IsStopped(); }

    Observer<U> down_;
};

// Passes everything on unchanged; used where an operator subscribes on behalf of its subscriber.
template <class T> class ForwardSink final : public OperatorSink<T, T> {
public:
    using OperatorSink<T, T>::OperatorSink;

private:
    void HandleNext(const T& value) override { this->down_.OnNext(value); }
};

// One handle that disposes both parts, `first` first.
inline Disposable Join(Disposable first, Disposable second) {
    auto parts =
        std::make_shared<std::pair<Disposable, Disposable>>(std::move(first), std::move(second));
    return Disposable([parts] {
        parts->first.Dispose();
        parts->second.Dispose();
    });
}

// One handle that disposes all parts, in order.
inline Disposable Bundle(std::vector<Disposable> parts) {
    auto held = std::make_shared<std::vector<Disposable>>(std::move(parts));
    return Disposable([held] {
        for (Disposable& part : *held) {
            part.Dispose();
        }
    });
}

} // namespace platform::rx::detail
