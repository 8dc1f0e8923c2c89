// SPDX-License-Identifier: MIT
// Verifying a recorded 60 s round: read, replayed headless without drawing
// on the shipped scene data, and its score compared with the one it claims.
#include "app/App.h"
#include "app/GameHooks.h"
#include "platform/scene/Engine.h"
#include "records/RoundArchive.h"
#include "replay/RoundMeasures.h"
#include "replay/RoundReplay.h"
#include "replay/RoundScenes.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

namespace {

const std::string kScenes = std::string(TILEBACK_SOURCE_DIR) + "/scenes-data";

// The record of one whole round by the built-in player at `skill`.
std::string RecordARound(float skill, std::uint64_t seed) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("tileback-bench-replay-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    tileback::Options options;
    options.headless = true;
    options.scene = "Main";
    options.autoplay = skill;
    options.seed = seed;
    options.scenesDir = kScenes;
    options.dataDir = dir.string();
    options.baseUrl = "http://127.0.0.1:9/tileback____" + std::string(100, 'x') + "/";
    {
        tileback::App app(options, tileback::MakeGameHooks(options));
        app.Start();
        while (app.GetEngine().scenes.Current()->Name() != "Result") {
            app.RunFrame();
        }
    }
    tileback::RoundArchive archive(dir.string());
    std::string bytes = archive.Latest().value_or("");
    std::filesystem::remove_all(dir);
    return bytes;
}

void BM_VerifyRound(benchmark::State& state) {
    const std::string bytes = RecordARound(static_cast<float>(state.range(0)) / 10.0f, 3);
    for (auto _ : state) {
        const tileback::RoundVerdict verdict = tileback::VerifyRound(bytes, kScenes);
        if (verdict.kind != tileback::RoundVerdict::Kind::Matches) {
            state.SkipWithError("the record does not replay to its score");
            break;
        }
        benchmark::DoNotOptimize(verdict.score);
    }
    state.counters["record bytes"] = static_cast<double>(bytes.size());
}
// Skill 1.0: sure and fast; 0.7: with mistakes and hints.
BENCHMARK(BM_VerifyRound)->Arg(10)->Arg(7)->Unit(benchmark::kMillisecond);

// The ranking server's replay of a registered round: replayed on the scene
// data the server read at start, and measured for what a hand cannot do
// (replay/RoundMeasures.h).
void BM_MeasureRound(benchmark::State& state) {
    const std::string bytes = RecordARound(static_cast<float>(state.range(0)) / 10.0f, 3);
    const auto record = tileback::protocol::RoundRecord::Decode(bytes).record;
    const auto scenes = tileback::RoundScenes::Read(kScenes);
    if (!record || !scenes) {
        state.SkipWithError("the record or the scene data cannot be read");
        return;
    }
    for (auto _ : state) {
        const std::optional<tileback::RoundMeasures> m = tileback::MeasureRound(*record, *scenes);
        if (!m || m->score != record->claimedScore) {
            state.SkipWithError("the record does not replay to its score");
            break;
        }
        benchmark::DoNotOptimize(m->starts);
    }
}
BENCHMARK(BM_MeasureRound)->Arg(10)->Arg(7)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
