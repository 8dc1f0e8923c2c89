#include "platform/rx/Rx.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using platform::Disposable;
using platform::rx::Subject;

// One item through Subject -> Where -> DistinctUntilChanged -> five consumers,
// the shape of a game event fanned out to its listeners. Values alternate so
// DistinctUntilChanged lets every item pass.
void BM_SubjectWhereDistinctFiveConsumers(benchmark::State& state) {
    Subject<int> subject;
    std::int64_t received = 0;
    std::vector<Disposable> consumers;
    auto chain = subject.AsObservable().Where([](int v) { return v >= 0; }).DistinctUntilChanged();
    for (int i = 0; i < 5; ++i) {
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
BENCHMARK(BM_SubjectWhereDistinctFiveConsumers);

// The same with the chain shared: one Where and one DistinctUntilChanged feed
// the five consumers through Share.
void BM_SharedChainFiveConsumers(benchmark::State& state) {
    Subject<int> subject;
    std::int64_t received = 0;
    std::vector<Disposable> consumers;
    auto chain =
        subject.AsObservable().Where([](int v) { return v >= 0; }).DistinctUntilChanged().Share();
    for (int i = 0; i < 5; ++i) {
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
BENCHMARK(BM_SharedChainFiveConsumers);

} // namespace

BENCHMARK_MAIN();
