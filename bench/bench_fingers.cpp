// SPDX-License-Identifier: MIT
// Frames of scene Main with many fingers down at once, each moving every
// frame: the cost of the input phase (the queue, the Input, the UI's pointer
// states and the world's pointer-enter) per finger must stay flat as the
// fingers grow. And a whole short game in which many fingers come down in
// one frame: each leaves a burst on the UI's canvas, so that frame makes
// thousands of objects, and its cost must follow the fingers, not their square.
#include "app/App.h"
#include "app/GameHooks.h"
#include "platform/scene/Engine.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

tileback::Options MainScene() {
    tileback::Options options;
    options.headless = true;
    options.scene = "Main";
    options.scenesDir = std::string(TILEBACK_SOURCE_DIR) + "/scenes-data";
    return options;
}

// Finger `id` of many spread over the 540 x 960 screen, `shift` pixels to the right.
void PushFinger(tileback::App& app, platform::InputEvent::Kind kind, std::int64_t id, float shift) {
    platform::InputEvent e;
    e.kind = kind;
    e.pointer = id;
    e.position = {static_cast<float>(id % 540) + shift, static_cast<float>(id % 960)};
    app.Push(e);
}

void BM_FrameWithFingersDown(benchmark::State& state) {
    const tileback::Options options = MainScene();
    tileback::App app(options, tileback::MakeGameHooks(options));
    app.Start();
    const auto fingers = static_cast<std::int64_t>(state.range(0));
    auto push = [&](platform::InputEvent::Kind kind, std::int64_t id, float shift) {
        PushFinger(app, kind, id, shift);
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

// Two seconds of game (120 frames) in which all the fingers come down in the
// first frame and lift together half a second later. Each leaves a burst of
// five objects on the canvas, and the lift is one UI event a finger in a
// frame that holds them all. Some fingers lift off the return button, which
// fades back to the title as it would for a player. Timed from the first
// frame to the last; loading the scene is not counted.
void BM_GameWithFingersPutDown(benchmark::State& state) {
    const auto fingers = static_cast<std::int64_t>(state.range(0));
    constexpr int kFrames = 120;
    constexpr int kHeldFrames = 30;
    for (auto _ : state) {
        state.PauseTiming();
        const tileback::Options options = MainScene();
        auto app = std::make_unique<tileback::App>(options, tileback::MakeGameHooks(options));
        app->Start();
        state.ResumeTiming();
        for (std::int64_t id = 0; id < fingers; ++id) {
            PushFinger(*app, platform::InputEvent::Kind::PointerDown, id, 0.0f);
        }
        for (int frame = 0; frame < kFrames; ++frame) {
            if (frame == kHeldFrames) {
                for (std::int64_t id = 0; id < fingers; ++id) {
                    PushFinger(*app, platform::InputEvent::Kind::PointerUp, id, 0.0f);
                }
            }
            app->RunFrame();
        }
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GameWithFingersPutDown)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
