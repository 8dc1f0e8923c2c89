// SPDX-License-Identifier: MIT
// Cost of the tween phase of a frame: stepping many running float tweens.

#include "platform/tween/TweenManager.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using platform::tween::Ease;
using platform::tween::TweenManager;

// Steps `count` float tweens that stay running for the whole run, each with its
// own ease and setter, by one 60 Hz frame.
void BM_StepRunningFloatTweens(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<float> values(count, 0.0f);
    TweenManager tweens;
    for (std::size_t i = 0; i < count; ++i) {
        float* target = &values[i];
        tweens.FromTo<float>([target](float v) { *target = v; }, 0.0f, 1.0f, 1e9f)
            .SetEase(static_cast<Ease>(i % static_cast<std::size_t>(platform::tween::EaseCount)));
    }
    tweens.Update(1.0f / 60.0f);
    for (auto _ : state) {
        tweens.Update(1.0f / 60.0f);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    if (tweens.ActiveCount() != count) {
        state.SkipWithError("tweens ended during the run");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_StepRunningFloatTweens)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
