// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Disposable.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Sink.h"

#include <deque>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace platform::rx {

namespace detail {

// One Zip subscription: the items of each side waiting for a partner. Items
// pair first in, first out. The pair stream ends when both sides have
// completed, or when an item arrives that can never be paired because the
// other side has completed and has nothing left waiting.
template <class A, class B> class ZipState {
public:
    explicit ZipState(Observer<std::pair<A, B>> down) : down_(std::move(down)) {}

    // Takes an item of side A.
    void Left(const A& value) {
        if (!rights_.empty()) {
            std::pair<A, B> pair(value, std::move(rights_.front()));
            rights_.pop_front();
            down_.OnNext(pair);
        } else if (rightDone_) {
            down_.OnCompleted();
        } else {
            lefts_.push_back(value);
        }
    }
    // Takes an item of side B.
    void Right(const B& value) {
        if (!lefts_.empty()) {
            std::pair<A, B> pair(std::move(lefts_.front()), value);
            lefts_.pop_front();
            down_.OnNext(pair);
        } else if (leftDone_) {
            down_.OnCompleted();
        } else {
            rights_.push_back(value);
        }
    }
    // Notes that side A (`left`) or side B has completed.
    void Done(bool left) {
        (left ? leftDone_ : rightDone_) = true;
        if (leftDone_ && rightDone_) {
            down_.OnCompleted();
        }
    }
    // True once the pair stream's subscriber has stopped listening.
    bool IsStopped() const { return down_.IsStopped(); }
    // Ends the pairs with a side's error.
    void Fail(std::exception_ptr error) { down_.OnError(std::move(error)); }

private:
    Observer<std::pair<A, B>> down_;
    std::deque<A> lefts_;
    std::deque<B> rights_;
    bool leftDone_ = false;
    bool rightDone_ = false;
};

// Receives one side of a Zip.
template <class A, class B, bool IsLeft>
class ZipSideSink final : public Sink<std::conditional_t<IsLeft, A, B>> {
public:
    using Value = std::conditional_t<IsLeft, A, B>;

    explicit ZipSideSink(std::shared_ptr<ZipState<A, B>> state) : state_(std::move(state)) {}

private:
    void HandleNext(const Value& value) override {
        if constexpr (IsLeft) {
            state_->Left(value);
        } else {
            state_->Right(value);
        }
    }
    void HandleError(std::exception_ptr error) override { state_->Fail(std::move(error)); }
    void HandleCompleted() override { state_->Done(IsLeft); }
    bool DownstreamStopped() const override { return state_->IsStopped(); }

    std::shared_ptr<ZipState<A, B>> state_;
};

} // namespace detail

// Pairs the items of two streams in order: the first of each, then the
// second of each, and so on. A periodic timer zipped with a list of 30 ends on
// its 31st tick, the first that finds no partner left.
template <class A, class B>
Observable<std::pair<A, B>> Zip(Observable<A> left, Observable<B> right) {
    return Observable<std::pair<A, B>>::Create([left = std::move(left), right = std::move(right)](
                                                   Observer<std::pair<A, B>> down) {
        auto state = std::make_shared<detail::ZipState<A, B>>(down);
        Disposable leftSubscription =
            left.Subscribe(Observer<A>(std::make_shared<detail::ZipSideSink<A, B, true>>(state)));
        if (down.IsStopped()) {
            return leftSubscription;
        }
        Disposable rightSubscription =
            right.Subscribe(Observer<B>(std::make_shared<detail::ZipSideSink<A, B, false>>(state)));
        return detail::Join(std::move(leftSubscription), std::move(rightSubscription));
    });
}

} // namespace platform::rx
