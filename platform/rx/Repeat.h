// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Disposable.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Sink.h"

#include <exception>
#include <memory>
#include <utility>

namespace platform::rx {

namespace detail {

// One Repeat subscription: it subscribes to the source round after round.
// A round that completes while it is being subscribed is followed in a loop,
// not by recursion, so a synchronous source repeats without growing the stack
// until the subscriber stops it (Take does). A round that completes at once
// without a single item would spin forever, so Repeat completes instead.
template <class T> class RepeatRun final : public std::enable_shared_from_this<RepeatRun<T>> {
public:
    RepeatRun(Observable<T> source, Observer<T> down)
        : source_(std::move(source)), down_(std::move(down)) {}

    // Subscribes the first round.
    void Start() { Loop(); }
    // Ends the current round silently and subscribes no more.
    void Stop() {
        stopped_ = true;
        current_.Dispose();
    }

private:
    // Receives one round of the source for its run.
    class RoundSink final : public Sink<T> {
    public:
        explicit RoundSink(std::shared_ptr<RepeatRun> run) : run_(std::move(run)) {}

    private:
        void HandleNext(const T& value) override {
            run_->gotItem_ = true;
            run_->down_.OnNext(value);
        }
        void HandleError(std::exception_ptr error) override {
            run_->down_.OnError(std::move(error));
        }
        void HandleCompleted() override { run_->RoundCompleted(); }
        bool DownstreamStopped() const override {
            return run_->stopped_ || run_->down_.IsStopped();
        }

        // Kept to the end: the run, and the subscriber it delivers to, must outlive any delivery
        // in progress. Stop() breaks the loop run -> round -> run by disposing the round.
        std::shared_ptr<RepeatRun> run_;
    };

    void RoundCompleted() {
        if (subscribing_) {
            completedAtOnce_ = true;
            return;
        }
        Loop();
    }
    void Loop() {
        while (!stopped_ && !down_.IsStopped()) {
            gotItem_ = false;
            completedAtOnce_ = false;
            subscribing_ = true;
            current_ = source_.Subscribe(
                Observer<T>(std::make_shared<RoundSink>(this->shared_from_this())));
            subscribing_ = false;
            if (!completedAtOnce_) {
                return; // the round runs on; its completion comes back here
            }
            if (!gotItem_) {
                down_.OnCompleted();
                return;
            }
        }
    }

    Observable<T> source_;
    Observer<T> down_;
    Disposable current_;
    bool stopped_ = false;
    bool subscribing_ = false;
    bool completedAtOnce_ = false;
    bool gotItem_ = false;
};

} // namespace detail

template <class T> Observable<T> Observable<T>::Repeat() const {
    return Observable::Create([source = *this](Observer<T> down) {
        auto run = std::make_shared<detail::RepeatRun<T>>(source, std::move(down));
        run->Start();
        return Disposable([run] { run->Stop(); });
    });
}

} // namespace platform::rx
