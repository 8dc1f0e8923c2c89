// Frames of scene Main with many fingers down at once, each moving every
// frame: the cost of the input phase (the queue, the Input, the UI's pointer
// states and the world's pointer-enter) per finger must stay flat as the
// fingers grow.
#include "app/App.h"
#include "app/GameHooks.h"
#include "platform/scene/Engine.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_FrameWithFingersDown(benchmark::State& state) {
    tileback::Options options;
    options.headless = true;
    options.scene = "Main";
    options.scenesDir = std::string(TILEBACK_SOURCE_DIR) + "/scenes-data";
    tileback::App app(options, tileback::MakeGameHooks(options));
    app.Start();
    const auto fingers = static_cast<std::int64_t>(state.range(0));
    auto push = [&](platform::InputEvent::Kind kind, std::int64_t id, float shift) {
        platform::InputEvent e;
        e.kind = kind;
        e.pointer = id;
        e.position = {static_cast<float>(id % 540) + shift, static_cast<float>(id % 960)};
        app.Push(e);
    };
    for (std::int64_t id = 0; id < fingers; ++id) {
        push(platform::InputEvent::Kind::PointerDown, id, 0.0f);
    }
    app.RunFrame();
    float shift = 0.0f;
    for (auto _ : state) {
        shift = shift == 0.0f ? 1.0f : 0.0f;
        for (std::int64_t id = 0; id < fingers; ++id) {
            push(platform::InputEvent::Kind::PointerMove, id, shift);
        }
        app.RunFrame();
    }
    state.counters["per finger"] = benchmark::Counter(
        static_cast<double>(fingers),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithFingersDown)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
