// SPDX-License-Identifier: MIT
#pragma once

#include "platform/rx/Observable.h"
#include "platform/rx/OperatorSink.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

// The synchronous operators: each is a sink class holding one subscription's
// state, and a method of Observable that subscribes a fresh sink per
// subscriber. An exception thrown by a function given to an operator ends the
// stream with that error.

namespace platform::rx {

namespace detail {

// Builds the stream that subscribes `source` with a fresh sink from `makeSink(down)`.
template <class U, class T, class MakeSink>
Observable<U> Lift(Observable<T> source, MakeSink makeSink) {
    // The source and makeSink are held by value, so the new stream does not depend on the
    // Observable it was made from. The source's own Disposable is returned as the handle.
    return Observable<U>::Create([source = std::move(source), makeSink](Observer<U> down) {
        return source.Subscribe(Observer<T>(makeSink(std::move(down))));
    });
}

template <class T> class TakeSink final : public OperatorSink<T, T> {
public:
    TakeSink(Observer<T> down, std::int64_t count)
        : OperatorSink<T, T>(std::move(down)), left_(count) {}

private:
    // The count is spent before the item goes on: a subscriber that pushes into
    // the source from its handler finds it spent, so no more than `count` pass.
    void HandleNext(const T& value) override {
        if (left_ <= 0) {
            return;
        }
        // Kept in a local because a nested push can change left_ during OnNext. With a count of 2,
        // if the handler of the first item pushes the second, the inner call completes the stream;
        // the outer one still holds false and does not complete it again.
        const bool last = --left_ == 0;
        this->down_.OnNext(value);
        if (last) {
            this->down_.OnCompleted();
        }
    }

    std::int64_t left_;
};

// Listens to TakeUntil's other stream: its first item ends the main one.
template <class U, class T> class UntilSink final : public OperatorSink<U, T> {
public:
    using OperatorSink<U, T>::OperatorSink;

private:
    void HandleNext(const U&) override { this->down_.OnCompleted(); }
    // The other stream ending without an item must not end the main one, so its completion is
    // swallowed.
    void HandleCompleted() override {}
};

template <class T, class A, class F> class ScanSink final : public OperatorSink<T, A> {
public:
    ScanSink(Observer<A> down, A seed, F accumulator)
        : OperatorSink<T, A>(std::move(down)), value_(std::move(seed)),
          accumulator_(std::move(accumulator)) {}

private:
    void HandleNext(const T& value) override {
        try {
            // The seed itself is not emitted: adding up 1, 2, 3 from a seed of 0 gives 1, 3, 6.
            value_ = accumulator_(value_, value);
        } catch (...) {
            this->down_.OnError(std::current_exception());
            return;
        }
        this->down_.OnNext(value_);
    }

    A value_;
    F accumulator_;
};

template <class T> class BufferSink final : public OperatorSink<T, std::vector<T>> {
public:
    BufferSink(Observer<std::vector<T>> down, std::size_t count, std::size_t skip)
        : OperatorSink<T, std::vector<T>>(std::move(down)), count_(count), skip_(skip) {}

private:
    // The open buffers are windows on one run of items: `items_` holds them
    // from the oldest open buffer's first (at `first_`) on, and a buffer opens
    // every `skip_` items. Each item is kept once however many buffers it is
    // in, and a buffer that fills is handed on as a copy in `out_`.
    void HandleNext(const T& value) override {
        if (untilOpen_ == 0) {
            untilOpen_ = skip_;
            ++open_;
        }
        --untilOpen_;
        if (open_ == 0) {
            return; // between buffers that skip more than they hold
        }
        items_.push_back(value);
        // Buffers open in order and fill in order, so only the oldest can be full.
        if (items_.size() - first_ >= count_) {
            // A buffer that fills while `out_` is in a subscriber's hands (it
            // pushed into the source from its handler) goes as a copy of its own.
            std::vector<T> nested;
            std::vector<T>& full = delivering_ ? nested : out_;
            full.assign(items_.begin() + static_cast<std::ptrdiff_t>(first_),
                        items_.begin() + static_cast<std::ptrdiff_t>(first_ + count_));
            --open_;
            first_ += skip_;
            if (open_ == 0 || first_ >= items_.size()) {
                items_.clear();
                first_ = 0;
            } else if (first_ >= count_) {
                // What no open buffer holds goes, in one move per count's worth of items.
                items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(first_));
                first_ = 0;
            }
            Deliver(full);
        }
    }
    void HandleCompleted() override {
        // Every open buffer goes, oldest first, with what it holds.
        std::vector<std::vector<T>> rest;
        for (std::size_t k = 0; k < open_; ++k) {
            const std::size_t start = first_ + k * skip_;
            if (start < items_.size()) {
                rest.emplace_back(items_.begin() + static_cast<std::ptrdiff_t>(start), items_.end());
            }
        }
        items_.clear();
        first_ = 0;
        open_ = 0;
        for (const std::vector<T>& buffer : rest) {
            this->down_.OnNext(buffer);
        }
        this->down_.OnCompleted();
    }
    void HandleStop() override {
        items_ = {};
        first_ = 0;
        open_ = 0;
    }

    // Hands a full buffer on; while it is `out_`, `delivering_` says so.
    void Deliver(const std::vector<T>& full) {
        if (&full != &out_) {
            this->down_.OnNext(full);
            return;
        }
        delivering_ = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{delivering_};
        this->down_.OnNext(out_);
    }

    std::size_t count_;
    std::size_t skip_;
    std::size_t untilOpen_ = 0; // items until the next buffer opens: a count, not a division
    std::size_t open_ = 0;      // buffers open now
    std::vector<T> items_;
    std::size_t first_ = 0;
    std::vector<T> out_;      // the buffer being handed on
    bool delivering_ = false; // while `out_` is in a subscriber's hands
};

} // namespace detail

template <class T> Observable<T> Observable<T>::Take(std::int64_t count) const {
    // A TakeSink made with a count of 0 would drop items without ever completing by itself, so
    // this case is handled apart.
    if (count <= 0) {
        // Nothing to take: complete without subscribing to the source at all.
        return Observable::Create([](Observer<T> down) {
            down.OnCompleted();
            return Disposable();
        });
    }
    return detail::Lift<T>(*this, [count](Observer<T> down) {
        return std::make_shared<detail::TakeSink<T>>(std::move(down), count);
    });
}

template <class T>
template <class U>
Observable<T> Observable<T>::TakeUntil(Observable<U> other) const {
    return Observable::Create([source = *this, other = std::move(other)](Observer<T> down) {
        // The other stream comes first, so an item it emits at once stops the source before it
        // starts.
        Disposable otherSubscription =
            other.Subscribe(Observer<U>(std::make_shared<detail::UntilSink<U, T>>(down)));
        // Both sinks deliver to the same subscriber, so an end sent through the first one shows
        // here.
        if (down.IsStopped()) {
            return otherSubscription;
        }
        Disposable sourceSubscription =
            source.Subscribe(Observer<T>(std::make_shared<detail::ForwardSink<T>>(down)));
        return detail::Join(std::move(sourceSubscription), std::move(otherSubscription));
    });
}

template <class T>
template <class A, class F>
Observable<A> Observable<T>::Scan(A seed, F accumulator) const {
    // The seed is copied, not moved, into each sink, so later subscribers start from the same
    // value.
    return detail::Lift<A>(*this, [seed = std::move(seed), accumulator](Observer<A> down) {
        return std::make_shared<detail::ScanSink<T, A, F>>(std::move(down), seed, accumulator);
    });
}

template <class T> Observable<std::vector<T>> Observable<T>::Buffer(std::size_t count) const {
    // With equal count and skip the buffers neither overlap nor leave gaps: Buffer(2) over 1 to 5
    // gives [1,2], [3,4], [5].
    return Buffer(count, count);
}

template <class T>
Observable<std::vector<T>> Observable<T>::Buffer(std::size_t count, std::size_t skip) const {
    // Bad arguments reach the subscriber as a stream error; the call to Buffer itself does not
    // throw for them.
    if (count == 0 || skip == 0) {
        return Observable<std::vector<T>>::Create([](Observer<std::vector<T>> down) {
            down.OnError(std::make_exception_ptr(
                std::invalid_argument("Buffer needs a count and a skip above 0")));
            return Disposable();
        });
    }
    return detail::Lift<std::vector<T>>(*this, [count, skip](Observer<std::vector<T>> down) {
        return std::make_shared<detail::BufferSink<T>>(std::move(down), count, skip);
    });
}

} // namespace platform::rx
