// SPDX-License-Identifier: MIT
// Whole games of scene Main, headless and without drawing, played by the
// built-in player at full skill.
#include "app/App.h"
#include "app/GameHooks.h"
#include "platform/scene/Engine.h"
#include "play/GameController.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

std::unique_ptr<tileback::App> MakeGame(std::uint64_t seed) {
    tileback::Options options;
    options.headless = true;
    options.scene = "Main";
    options.autoplay = 1.0f;
    options.seed = seed;
    options.scenesDir = std::string(TILEBACK_SOURCE_DIR) + "/scenes-data";
    // The rounds it plays are kept out of the player's own data directory.
    options.dataDir = (std::filesystem::temp_directory_path() / "tileback-bench-game").string();
    options.baseUrl = "http://127.0.0.1:9/tileback____" + std::string(100, 'x') + "/";
    auto app = std::make_unique<tileback::App>(options, tileback::MakeGameHooks(options));
    app->Start();
    return app;
}

bool InResult(tileback::App& app) {
    return app.GetEngine().scenes.Current()->Name() == "Result";
}

// From the scene's load to the result scene: fade-in, opening run, 60 s of
// play, the time-up effect.
void BM_WholeGame(benchmark::State& state) {
    std::uint64_t seed = 1;
    std::int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = MakeGame(seed++);
        state.ResumeTiming();
        while (!InResult(*app)) {
            app->RunFrame();
            ++frames;
        }
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
    state.counters["frames/game"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WholeGame)->Unit(benchmark::kMillisecond);

// One frame of play: judging, effects, tweens, timers and the input phase.
void BM_PlayFrame(benchmark::State& state) {
    auto app = MakeGame(7);
    auto playing = [&] {
        auto* c = app->GetEngine().scenes.FindObjectOfType<tileback::GameController>();
        return c && c->gameState == tileback::GameState::Play;
    };
    while (!playing()) {
        app->RunFrame();
    }
    for (auto _ : state) {
        app->RunFrame();
        if (!playing()) {
            state.PauseTiming();
            app = MakeGame(7);
            while (!playing()) {
                app->RunFrame();
            }
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
