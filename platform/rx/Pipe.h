// SPDX-License-Identifier: MIT
#pragma once

#include "platform/rx/Multicast.h"
#include "platform/rx/Observable.h"
#include "platform/rx/OperatorSink.h"

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

// The item-by-item operators (Where, Select, DistinctUntilChanged, Do) fused
// into one step. A run of them after any stream is a Pipe: still an Observable
// of its item type, so every operator and every place that takes an Observable
// accepts it, but each subscription gets one sink that runs the whole run
// inline, with the subscriber's callback too when it subscribes with a plain
// function. The judging chain then costs one indirect call a consumer instead
// of one an operator and one a function.
//
// The behaviour is the separate operators': each subscription has its own
// copies of the functions and its own last value; an exception thrown by a
// function given to an operator ends that subscription with the error, and
// one thrown further down travels on unchanged; a subscription disposed from
// inside a step hears nothing more of the current item.

namespace platform::rx {

namespace detail {

// What a stage hands its item to: the next stage, or the subscriber.
// `Fail` ends the subscription with the error a stage's function threw;
// `Stopped` tells whether a function's side effect ended the subscription.
template <class F> struct WhereStage {
    F predicate;

    template <class T, class Ctx, class Next> void Run(const T& value, Ctx& ctx, Next&& next) {
        bool passes = false;
        try {
            passes = predicate(value);
        } catch (...) {
            ctx.Fail(std::current_exception());
            return;
        }
        if (passes && !ctx.Stopped()) {
            next(value);
        }
    }
};

template <class F> struct SelectStage {
    F selector;

    template <class T, class Ctx, class Next> void Run(const T& value, Ctx& ctx, Next&& next) {
        using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
        std::optional<U> mapped;
        try {
            mapped.emplace(selector(value));
        } catch (...) {
            ctx.Fail(std::current_exception());
            return;
        }
        if (!ctx.Stopped()) {
            next(*mapped);
        }
    }
};

template <class T> struct DistinctStage {
    std::optional<T> last;

    template <class Ctx, class Next> void Run(const T& value, Ctx&, Next&& next) {
        if (last && *last == value) {
            return;
        }
        last = value;
        next(value);
    }
};

template <class F> struct DoStage {
    F action;

    template <class T, class Ctx, class Next> void Run(const T& value, Ctx& ctx, Next&& next) {
        try {
            action(value);
        } catch (...) {
            ctx.Fail(std::current_exception());
            return;
        }
        if (!ctx.Stopped()) {
            next(value);
        }
    }
};

// Runs stages I.. of `stages` on `value`, then `last`.
template <std::size_t I, class Tuple, class Ctx, class Last, class V>
void RunStages(Tuple& stages, Ctx& ctx, Last& last, const V& value) {
    if constexpr (I == std::tuple_size_v<Tuple>) {
        last(value);
    } else {
        std::get<I>(stages).Run(value, ctx, [&](const auto& out) {
            RunStages<I + 1>(stages, ctx, last, out);
        });
    }
}

// One subscription's fused step: the stages' own copies, and where the items
// end: an Observer (`Deliver` is ToObserver) or the subscriber's callback.
template <class S, class T, class Deliver, class... Stages>
class PipeSink final : public Sink<S> {
public:
    PipeSink(std::tuple<Stages...> stages, Deliver deliver)
        : stages_(std::move(stages)), deliver_(std::move(deliver)) {}

    void Fail(std::exception_ptr error) { this->Error(std::move(error)); }
    bool Stopped() const { return this->SelfStopped(); }

private:
    void HandleNext(const S& value) override {
        auto last = [this](const T& out) { deliver_.Next(*this, out); };
        RunStages<0>(stages_, *this, last, value);
    }
    void HandleError(std::exception_ptr error) override { deliver_.Error(std::move(error)); }
    void HandleCompleted() override { deliver_.Completed(); }
    bool DownstreamStopped() const override { return deliver_.Stopped(); }

    std::tuple<Stages...> stages_;
    Deliver deliver_;
};

// The end of a pipe that delivers to another step.
template <class T> struct ToObserver {
    Observer<T> down;

    template <class Self> void Next(Self&, const T& value) { down.OnNext(value); }
    void Error(std::exception_ptr error) { down.OnError(std::move(error)); }
    void Completed() { down.OnCompleted(); }
    bool Stopped() const { return down.IsStopped(); }
};

// The end of a pipe that calls the subscriber's function itself; it throws as
// a subscriber's callback does: the subscription ends with the error.
template <class T, class F> struct ToCallback {
    F onNext;

    template <class Self> void Next(Self& self, const T& value) {
        try {
            onNext(value);
        } catch (...) {
            self.Fail(std::current_exception());
        }
    }
    void Error(std::exception_ptr) {}
    void Completed() {}
    bool Stopped() const { return false; }
};

// The end of a shared pipe: the audience's hub itself. A connection made by
// RefCount serves its audience only, so it counts as stopped once nobody listens.
template <class T> struct ToHub {
    std::shared_ptr<Multicast<T>> hub;
    bool forAudienceOnly;

    template <class Self> void Next(Self&, const T& value) { hub->Next(value); }
    void Error(std::exception_ptr error) { hub->Error(std::move(error)); }
    void Completed() { hub->Completed(); }
    bool Stopped() const { return forAudienceOnly && !hub->HasLiveObserver(); }
};

// The item type after a run of stages.
template <class T, class... Stages> struct PipeOutput {
    using Type = T;
};
template <class T, class First, class... Rest> struct PipeOutput<T, First, Rest...> {
    using Type = typename PipeOutput<T, Rest...>::Type;
};
template <class T, class F, class... Rest> struct PipeOutput<T, SelectStage<F>, Rest...> {
    using Type =
        typename PipeOutput<std::decay_t<std::invoke_result_t<F&, const T&>>, Rest...>::Type;
};

} // namespace detail

// A stream of T made of a source of S and a run of item-by-item stages.
template <class S, class... Stages>
class Pipe final : public Observable<typename detail::PipeOutput<S, Stages...>::Type> {
public:
    using T = typename detail::PipeOutput<S, Stages...>::Type;

    Pipe(Observable<S> source, std::tuple<Stages...> stages)
        : Observable<T>(MakeObservable(source, stages)), source_(std::move(source)),
          stages_(std::move(stages)) {}

    // Passes the items for which `predicate` holds.
    template <class F> Pipe<S, Stages..., detail::WhereStage<F>> Where(F predicate) const {
        return Extend(detail::WhereStage<F>{std::move(predicate)});
    }
    // Maps each item through `selector`.
    template <class F> Pipe<S, Stages..., detail::SelectStage<F>> Select(F selector) const {
        return Extend(detail::SelectStage<F>{std::move(selector)});
    }
    // Passes the first item, then each one that differs from the last one passed.
    Pipe<S, Stages..., detail::DistinctStage<T>> DistinctUntilChanged() const {
        return Extend(detail::DistinctStage<T>{});
    }
    // Runs `action` on each item before passing it on.
    template <class F> Pipe<S, Stages..., detail::DoStage<F>> Do(F action) const {
        return Extend(detail::DoStage<F>{std::move(action)});
    }

    // Shares one subscription among subscribers once connected, as
    // Observable::Publish does; the fused step hands each item to the
    // audience directly.
    ConnectableObservable<T> Publish() const {
        return ConnectableObservable<T>(
            [source = source_, stages = stages_](const std::shared_ptr<detail::Multicast<T>>& hub,
                                                 bool forAudienceOnly) {
                using Sink = detail::PipeSink<S, T, detail::ToHub<T>, Stages...>;
                return source.Subscribe(Observer<S>(
                    std::make_shared<Sink>(stages, detail::ToHub<T>{hub, forAudienceOnly})));
            });
    }
    // Publish().RefCount(), as Observable::Share.
    Observable<T> Share() const { return Publish().RefCount(); }

    using Observable<T>::Subscribe;
    // Subscribes a function of each item, called from the fused step itself.
    template <class F, class = std::enable_if_t<detail::kIsItemFunction<F, T>>>
    Disposable Subscribe(F onNext) const {
        using Sink = detail::PipeSink<S, T, detail::ToCallback<T, F>, Stages...>;
        auto sink = std::make_shared<Sink>(stages_, detail::ToCallback<T, F>{std::move(onNext)});
        Observer<S> observer(sink);
        Disposable upstream = source_.Subscribe(observer);
        return observer.Bind(std::move(upstream));
    }

private:
    template <class Stage> Pipe<S, Stages..., Stage> Extend(Stage stage) const {
        return Pipe<S, Stages..., Stage>(
            source_, std::tuple_cat(stages_, std::make_tuple(std::move(stage))));
    }

    static Observable<T> MakeObservable(const Observable<S>& source,
                                        const std::tuple<Stages...>& stages) {
        return Observable<T>::Create([source, stages](Observer<T> down) {
            using Sink = detail::PipeSink<S, T, detail::ToObserver<T>, Stages...>;
            return source.Subscribe(
                Observer<S>(std::make_shared<Sink>(stages, detail::ToObserver<T>{std::move(down)})));
        });
    }

    Observable<S> source_;
    std::tuple<Stages...> stages_;
};

template <class T>
template <class F>
Pipe<T, detail::WhereStage<F>> Observable<T>::Where(F predicate) const {
    return Pipe<T, detail::WhereStage<F>>(*this, std::make_tuple(detail::WhereStage<F>{
                                                     std::move(predicate)}));
}

template <class T>
template <class F>
Pipe<T, detail::SelectStage<F>> Observable<T>::Select(F selector) const {
    return Pipe<T, detail::SelectStage<F>>(*this, std::make_tuple(detail::SelectStage<F>{
                                                      std::move(selector)}));
}

template <class T> Pipe<T, detail::DistinctStage<T>> Observable<T>::DistinctUntilChanged() const {
    return Pipe<T, detail::DistinctStage<T>>(*this, std::make_tuple(detail::DistinctStage<T>{}));
}

template <class T>
template <class F>
Pipe<T, detail::DoStage<F>> Observable<T>::Do(F action) const {
    return Pipe<T, detail::DoStage<F>>(*this,
                                       std::make_tuple(detail::DoStage<F>{std::move(action)}));
}

} // namespace platform::rx
