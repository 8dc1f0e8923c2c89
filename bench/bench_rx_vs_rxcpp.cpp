// SPDX-License-Identifier: MIT
// The game's streams beside RxCpp on the same chains, in one run, so that the
// ratio between them is measured rather than remembered. Each case exists
// twice, `Ours` and `RxCpp`, with the same items, operators and consumers;
// items/s is the figure to compare.
#include "platform/core/Disposable.h"
#include "platform/rx/Rx.h"

#include <benchmark/benchmark.h>
#include <rxcpp/rx.hpp>

#include <cstdint>
#include <vector>

namespace {

using platform::CompositeDisposable;
using platform::Disposable;

constexpr int kConsumers = 5;

// --- The judging chain: Subject -> Where -> DistinctUntilChanged -> five
// consumers, each with its own chain. The items alternate so that every one
// passes DistinctUntilChanged.

void BM_JudgingChain_Ours(benchmark::State& state) {
    platform::rx::Subject<int> subject;
    std::int64_t received = 0;
    std::vector<Disposable> consumers;
    auto chain = subject.AsObservable().Where([](int v) { return v >= 0; }).DistinctUntilChanged();
    for (int i = 0; i < kConsumers; ++i) {
        consumers.push_back(chain.Subscribe([&received](int v) { received += v; }));
    }
    int value = 0;
    for (auto _ : state) {
        value ^= 1;
        subject.OnNext(value);
    }
    benchmark::DoNotOptimize(received);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JudgingChain_Ours);

void BM_JudgingChain_RxCpp(benchmark::State& state) {
    rxcpp::subjects::subject<int> subject;
    std::int64_t received = 0;
    auto chain = subject.get_observable()
                     .filter([](int v) { return v >= 0; })
                     .distinct_until_changed();
    rxcpp::composite_subscription lifetime;
    for (int i = 0; i < kConsumers; ++i) {
        chain.subscribe(lifetime, [&received](int v) { received += v; });
    }
    auto input = subject.get_subscriber();
    int value = 0;
    for (auto _ : state) {
        value ^= 1;
        input.on_next(value);
    }
    lifetime.unsubscribe();
    benchmark::DoNotOptimize(received);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JudgingChain_RxCpp);

// --- The same chain run once and shared among the five consumers.

void BM_SharedJudgingChain_Ours(benchmark::State& state) {
    platform::rx::Subject<int> subject;
    std::int64_t received = 0;
    std::vector<Disposable> consumers;
    auto chain =
        subject.AsObservable().Where([](int v) { return v >= 0; }).DistinctUntilChanged().Share();
    for (int i = 0; i < kConsumers; ++i) {
        consumers.push_back(chain.Subscribe([&received](int v) { received += v; }));
    }
    int value = 0;
    for (auto _ : state) {
        value ^= 1;
        subject.OnNext(value);
    }
    benchmark::DoNotOptimize(received);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SharedJudgingChain_Ours);

void BM_SharedJudgingChain_RxCpp(benchmark::State& state) {
    rxcpp::subjects::subject<int> subject;
    std::int64_t received = 0;
    auto chain = subject.get_observable()
                     .filter([](int v) { return v >= 0; })
                     .distinct_until_changed()
                     .publish()
                     .ref_count();
    rxcpp::composite_subscription lifetime;
    for (int i = 0; i < kConsumers; ++i) {
        chain.subscribe(lifetime, [&received](int v) { received += v; });
    }
    auto input = subject.get_subscriber();
    int value = 0;
    for (auto _ : state) {
        value ^= 1;
        input.on_next(value);
    }
    lifetime.unsubscribe();
    benchmark::DoNotOptimize(received);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SharedJudgingChain_RxCpp);

// --- A map and a filter to one consumer, as a score or touch feeds a label.

void BM_SelectWhere_Ours(benchmark::State& state) {
    platform::rx::Subject<int> subject;
    std::int64_t received = 0;
    Disposable consumer = subject.AsObservable()
                              .Select([](int v) { return v * 3; })
                              .Where([](int v) { return (v & 1) == 0; })
                              .Subscribe([&received](int v) { received += v; });
    int value = 0;
    for (auto _ : state) {
        subject.OnNext(++value);
    }
    benchmark::DoNotOptimize(received);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SelectWhere_Ours);

void BM_SelectWhere_RxCpp(benchmark::State& state) {
    rxcpp::subjects::subject<int> subject;
    std::int64_t received = 0;
    rxcpp::composite_subscription lifetime;
    subject.get_observable()
        .map([](int v) { return v * 3; })
        .filter([](int v) { return (v & 1) == 0; })
        .subscribe(lifetime, [&received](int v) { received += v; });
    auto input = subject.get_subscriber();
    int value = 0;
    for (auto _ : state) {
        input.on_next(++value);
    }
    lifetime.unsubscribe();
    benchmark::DoNotOptimize(received);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SelectWhere_RxCpp);

// --- Short-lived work: each iteration subscribes Take(1) on an owner's
// lifetime and pushes the item that completes it (an item is one whole
// subscription, from subscribing to its end).

void BM_SubscribeTakeOne_Ours(benchmark::State& state) {
    platform::rx::Subject<int> subject;
    CompositeDisposable owner;
    auto once = subject.AsObservable().Take(1);
    std::int64_t received = 0;
    for (auto _ : state) {
        owner.Add(once.Subscribe([&received](int v) { received += v; }));
        subject.OnNext(1);
    }
    if (received != state.iterations()) {
        state.SkipWithError("an item was lost");
    }
    benchmark::DoNotOptimize(received);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SubscribeTakeOne_Ours);

void BM_SubscribeTakeOne_RxCpp(benchmark::State& state) {
    rxcpp::subjects::subject<int> subject;
    rxcpp::composite_subscription owner;
    auto once = subject.get_observable().take(1);
    auto input = subject.get_subscriber();
    std::int64_t received = 0;
    for (auto _ : state) {
        // A child of the owner that leaves it when it ends, as the game's
        // lifetimes drop finished subscriptions.
        rxcpp::composite_subscription child;
        auto weak = owner.add(child);
        child.add([owner, weak] { owner.remove(weak); });
        once.subscribe(child, [&received](int v) { received += v; });
        input.on_next(1);
    }
    if (received != state.iterations()) {
        state.SkipWithError("an item was lost");
    }
    owner.unsubscribe();
    benchmark::DoNotOptimize(received);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SubscribeTakeOne_RxCpp);

// --- Consecutive pairs, as the pattern tracer joins shown tiles with lines.

void BM_BufferPairs_Ours(benchmark::State& state) {
    platform::rx::Subject<int> subject;
    std::int64_t received = 0;
    Disposable consumer = subject.AsObservable().Buffer(2, 1).Subscribe(
        [&received](const std::vector<int>& pair) { received += pair[0] - pair[1]; });
    int value = 0;
    for (auto _ : state) {
        subject.OnNext(++value);
    }
    benchmark::DoNotOptimize(received);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BufferPairs_Ours);

void BM_BufferPairs_RxCpp(benchmark::State& state) {
    rxcpp::subjects::subject<int> subject;
    std::int64_t received = 0;
    rxcpp::composite_subscription lifetime;
    subject.get_observable().buffer(2, 1).subscribe(
        lifetime, [&received](const std::vector<int>& pair) { received += pair[0] - pair[1]; });
    auto input = subject.get_subscriber();
    int value = 0;
    for (auto _ : state) {
        input.on_next(++value);
    }
    lifetime.unsubscribe();
    benchmark::DoNotOptimize(received);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BufferPairs_RxCpp);

} // namespace

BENCHMARK_MAIN();
