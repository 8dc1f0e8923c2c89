// SPDX-License-Identifier: MIT
#pragma once

#include "platform/rx/Observable.h"
#include "platform/rx/OperatorSink.h"

#include <cstddef>
#include <cstdint>
#include <deque>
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
    return Observable<U>::Create([source = std::move(source), makeSink](Observer<U> down) {
        return source.Subscribe(Observer<T>(makeSink(std::move(down))));
    });
}

template <class T> class WhereSink final : public OperatorSink<T, T> {
public:
    using Predicate = std::function<bool(const T&)>;

    WhereSink(Observer<T> down, std::shared_ptr<const Predicate> predicate)
        : OperatorSink<T, T>(std::move(down)), predicate_(std::move(predicate)) {}

private:
    void HandleNext(const T& value) override {
        bool passes = false;
        try {
            passes = (*predicate_)(value);
        } catch (...) {
            this->down_.OnError(std::current_exception());
            return;
        }
        if (passes) {
            this->down_.OnNext(value);
        }
    }

    std::shared_ptr<const Predicate> predicate_;
};

template <class T, class U, class F> class SelectSink final : public OperatorSink<T, U> {
public:
    SelectSink(Observer<U> down, F selector)
        : OperatorSink<T, U>(std::move(down)), selector_(std::move(selector)) {}

private:
    void HandleNext(const T& value) override {
        std::optional<U> mapped;
        try {
            mapped.emplace(selector_(value));
        } catch (...) {
            this->down_.OnError(std::current_exception());
            return;
        }
        this->down_.OnNext(*mapped);
    }

    F selector_;
};

template <class T> class DistinctSink final : public OperatorSink<T, T> {
public:
    using OperatorSink<T, T>::OperatorSink;

private:
    void HandleNext(const T& value) override {
        if (last_ && *last_ == value) {
            return;
        }
        last_ = value;
        this->down_.OnNext(value);
    }

    std::optional<T> last_;
};

template <class T> class DoSink final : public OperatorSink<T, T> {
public:
    DoSink(Observer<T> down, std::function<void(const T&)> action)
        : OperatorSink<T, T>(std::move(down)), action_(std::move(action)) {}

private:
    void HandleNext(const T& value) override {
        try {
            action_(value);
        } catch (...) {
            this->down_.OnError(std::current_exception());
            return;
        }
        this->down_.OnNext(value);
    }

    std::function<void(const T&)> action_;
};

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
    void HandleNext(const T& value) override {
        if (seen_ % skip_ == 0) {
            open_.emplace_back();
            open_.back().reserve(count_);
        }
        ++seen_;
        for (std::vector<T>& buffer : open_) {
            buffer.push_back(value);
        }
        // Buffers open in order and fill in order, so only the oldest can be full.
        if (!open_.empty() && open_.front().size() >= count_) {
            std::vector<T> full = std::move(open_.front());
            open_.pop_front();
            this->down_.OnNext(full);
        }
    }
    void HandleCompleted() override {
        while (!open_.empty()) {
            std::vector<T> rest = std::move(open_.front());
            open_.pop_front();
            if (!rest.empty()) {
                this->down_.OnNext(rest);
            }
        }
        this->down_.OnCompleted();
    }
    void HandleStop() override { open_.clear(); }

    std::size_t count_;
    std::size_t skip_;
    std::size_t seen_ = 0;
    std::deque<std::vector<T>> open_;
};

} // namespace detail

template <class T>
Observable<T> Observable<T>::Where(std::function<bool(const T&)> predicate) const {
    // Subscribers share the predicate; it has no state of its own to keep apart.
    auto shared = std::make_shared<const std::function<bool(const T&)>>(std::move(predicate));
    return detail::Lift<T>(*this, [shared](Observer<T> down) {
        return std::make_shared<detail::WhereSink<T>>(std::move(down), shared);
    });
}

template <class T>
template <class F>
Observable<std::decay_t<std::invoke_result_t<F&, const T&>>>
Observable<T>::Select(F selector) const {
    using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
    return detail::Lift<U>(*this, [selector](Observer<U> down) {
        return std::make_shared<detail::SelectSink<T, U, F>>(std::move(down), selector);
    });
}

template <class T> Observable<T> Observable<T>::DistinctUntilChanged() const {
    return detail::Lift<T>(*this, [](Observer<T> down) {
        return std::make_shared<detail::DistinctSink<T>>(std::move(down));
    });
}

template <class T> Observable<T> Observable<T>::Do(std::function<void(const T&)> action) const {
    return detail::Lift<T>(*this, [action = std::move(action)](Observer<T> down) {
        return std::make_shared<detail::DoSink<T>>(std::move(down), action);
    });
}

template <class T> Observable<T> Observable<T>::Take(std::int64_t count) const {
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
    return detail::Lift<A>(*this, [seed = std::move(seed), accumulator](Observer<A> down) {
        return std::make_shared<detail::ScanSink<T, A, F>>(std::move(down), seed, accumulator);
    });
}

template <class T> Observable<std::vector<T>> Observable<T>::Buffer(std::size_t count) const {
    return Buffer(count, count);
}

template <class T>
Observable<std::vector<T>> Observable<T>::Buffer(std::size_t count, std::size_t skip) const {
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
