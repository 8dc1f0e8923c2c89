#include "platform/rx/Rx.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using platform::Disposable;
using platform::rx::Subject;

// One item through Subject -> Where -> DistinctUntilChanged to five
// consumers; the items alternate so that DistinctUntilChanged lets every item
// pass. Each consumer runs its own chain, or, when `shared`, one chain feeds
// all five through Share.
void RunFiveConsumers(benchmark::State& state, bool shared) {
    Subject<int> subject;
    std::int64_t received = 0;
    std::vector<Disposable> consumers;
    auto chain = subject.AsObservable().Where([](int v) { return v >= 0; }).DistinctUntilChanged();
    if (shared) {
        chain = chain.Share();
    }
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

void BM_SubjectWhereDistinctFiveConsumers(benchmark::State& state) {
    RunFiveConsumers(state, false);
}
BENCHMARK(BM_SubjectWhereDistinctFiveConsumers);

void BM_SharedChainFiveConsumers(benchmark::State& state) {
    RunFiveConsumers(state, true);
}
BENCHMARK(BM_SharedChainFiveConsumers);

} // namespace

BENCHMARK_MAIN();
