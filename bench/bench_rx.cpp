// SPDX-License-Identifier: MIT
#include "platform/core/Disposable.h"
#include "platform/core/FrameClock.h"
#include "platform/core/Scheduler.h"
#include "platform/rx/Rx.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using platform::CompositeDisposable;
using platform::FrameClock;
using platform::Scheduler;
using platform::rx::Subject;

// The judging chain's cost an item, alone and shared, is measured beside
// RxCpp's in bench_rx_vs_rxcpp.

// A game object that keeps starting short-lived work: each iteration adds a
// Take(1) subscription to the object's lifetime and pushes the item that
// completes it. Finished subscriptions leave the lifetime, so the cost stays
// flat and the lifetime holds nothing however long the run (owner_members).
void BM_CompletedSubscriptionsOnOneOwner(benchmark::State& state) {
    Subject<int> subject;
    CompositeDisposable owner;
    auto once = subject.AsObservable().Take(1);
    std::int64_t received = 0;
    for (auto _ : state) {
        owner.Add(once.Subscribe([&received](int v) { received += v; }));
        subject.OnNext(1);
    }
    benchmark::DoNotOptimize(received);
    state.counters["owner_members"] = static_cast<double>(owner.Size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompletedSubscriptionsOnOneOwner);

// The pattern tracer's showing of a pattern: a paced series of six firings on
// one owner, a new one every frame, as a long game starts them. Finished
// series leave the owner with their callbacks and tile lists, so the owner
// holds only the six still running (owner_members).
void BM_FinishedTracesOnOneOwner(benchmark::State& state) {
    FrameClock clock;
    Scheduler scheduler(clock);
    CompositeDisposable owner;
    std::int64_t shown = 0;
    for (auto _ : state) {
        std::vector<int> tiles{0, 1, 2, 6, 7, 11};
        owner.Add(scheduler.StartPaced(0.0, [&shown, tiles = std::move(tiles)](std::int64_t n) {
            shown += tiles[static_cast<std::size_t>(n)];
            return n + 1 < static_cast<std::int64_t>(tiles.size());
        }));
        clock.Advance(1.0 / 60.0);
        scheduler.Tick();
    }
    benchmark::DoNotOptimize(shown);
    state.counters["owner_members"] = static_cast<double>(owner.Size());
    state.SetItemsProcessed(state.iterations());
    owner.Dispose();
}
BENCHMARK(BM_FinishedTracesOnOneOwner);

} // namespace

BENCHMARK_MAIN();
