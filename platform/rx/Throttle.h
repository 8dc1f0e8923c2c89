// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Disposable.h"
#include "platform/core/Scheduler.h"
#include "platform/rx/Observable.h"
#include "platform/rx/OperatorSink.h"

#include <memory>
#include <optional>
#include <utility>

namespace platform::rx {

namespace detail {

// One subscription's quiet-period wait: the latest item and the timer that
// lets it go. Each item replaces the pending one and restarts the timer; the
// stream's end lets a pending item out just before the completion.
template <class T>
class ThrottleSink final : public OperatorSink<T, T>,
                           public std::enable_shared_from_this<ThrottleSink<T>> {
public:
    ThrottleSink(Observer<T> down, Scheduler& scheduler, double seconds)
        : OperatorSink<T, T>(std::move(down)), scheduler_(scheduler), seconds_(seconds) {}

private:
    void HandleNext(const T& value) override {
        pending_ = value;
        // The timer holds the sink weakly, so a forgotten wait never keeps a chain alive.
        std::weak_ptr<ThrottleSink> weak = this->weak_from_this();
        timer_ = scheduler_.StartHeld(seconds_, std::nullopt, [weak] {
            if (auto self = weak.lock()) {
                self->Flush();
            }
        });
    }
    void HandleCompleted() override {
        timer_.Dispose();
        Flush();
        this->down_.OnCompleted();
    }
    void HandleStop() override {
        timer_.Dispose();
        pending_.reset();
    }
    void Flush() {
        if (!pending_) {
            return;
        }
        T value = std::move(*pending_);
        pending_.reset();
        this->down_.OnNext(value);
    }

    Scheduler& scheduler_;
    double seconds_;
    std::optional<T> pending_;
    Disposable timer_;
};

} // namespace detail

template <class T>
Observable<T> Observable<T>::Throttle(Scheduler& scheduler, double seconds) const {
    Scheduler* timers = &scheduler;
    return Observable::Create([source = *this, timers, seconds](Observer<T> down) {
        return source.Subscribe(Observer<T>(
            std::make_shared<detail::ThrottleSink<T>>(std::move(down), *timers, seconds)));
    });
}

} // namespace platform::rx
