// Opening the statistics scene on a history of 10,000 rounds: from an App
// whose first scene is "Stats" (the history read from its file, the graph
// and the table worked out) to its first frame drawn at 540 × 960; and the
// history's figures alone, from memory.
#include "app/App.h"
#include "app/GameHooks.h"
#include "records/HistoryStats.h"
#include "records/RoundHistory.h"
#include "records/UtcTime.h"
#include "support/TempDirectory.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr std::int64_t kStart = 1577836800; // 2020-01-01

// Fills the history file in dir by merging generated rounds, so it must run before anything opens
// that file. The values depend only on i, which makes runs comparable.
void Seed(const std::string& dir, int rounds) {
    tileback::HistoryContent content;
    for (int i = 0; i < rounds; ++i) {
        // Rounds are one hour apart. chain changes every round and backNum every third, so nine
        // rounds cover each pair of 4 to 6 with 2 to 4 once: i = 4 gives chain 5, backNum 3, score
        // 248, wrong 4 and clean 8.
        content.rounds.push_back(tileback::HistoryRound{
            .when = kStart + i * 3600, .chain = 4 + i % 3, .backNum = 2 + (i / 3) % 3,
            .score = 100 + (i * 37) % 900, .accepted = 60, .wrong = i % 7, .hints = i % 3,
            .paths = 12, .clean = 12 - std::min(12, i % 7)});
    }
    tileback::RoundHistory history(dir + "/" + tileback::RoundHistory::kFileName);
    history.Merge(content);
}

void BM_StatsSceneOpens(benchmark::State& state) {
    platform::testing::TempDirectory data("tileback-bench-stats");
    Seed(data.Path().string(), static_cast<int>(state.range(0)));
    tileback::Options o;
    o.headless = true;
    o.renderHeadless = true;
    o.scene = "Stats";
    o.dataDir = data.Path().string();
    o.scenesDir = std::string(TILEBACK_SOURCE_DIR) + "/scenes-data";
    o.baseUrl = "http://127.0.0.1:9/tileback____" + std::string(100, 'x') + "/";
    // Seed writes this pair at i = 4, 13, 22 and so on, so a ninth of the rounds have it.
    o.sets = {{"Chain", "5"}, {"BackNum", "3"}};
    for (auto _ : state) {
        auto app = std::make_unique<tileback::App>(o, tileback::MakeGameHooks(o));
        app->Start();
        app->RunFrame();
        benchmark::DoNotOptimize(app.get());
        state.PauseTiming();
        // Destroyed while the clock is paused, so teardown stays out of the opening time; the
        // unique_ptr lets it end here.
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StatsSceneOpens)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_HistoryFigures(benchmark::State& state) {
    platform::testing::TempDirectory data("tileback-bench-figures");
    Seed(data.Path().string(), static_cast<int>(state.range(0)));
    // Opened after Seed and outside the loop, so only the calculations are timed.
    tileback::RoundHistory history(data / tileback::RoundHistory::kFileName);
    const tileback::HistoryContent& content = history.Content();
    for (auto _ : state) {
        // The same nine pairs that Seed cycles through: with 10,000 rounds, each matches 1,111 or
        // 1,112 of them.
        for (int c = 4; c <= 6; ++c) {
            for (int b = 2; b <= 4; ++b) {
                benchmark::DoNotOptimize(tileback::HistoryStats::ForSetting(content, c, b));
            }
        }
        benchmark::DoNotOptimize(tileback::HistoryStats::Graph(content, 5, 3));
        benchmark::DoNotOptimize(tileback::HistoryStats::Streak(content, std::nullopt));
    }
}
BENCHMARK(BM_HistoryFigures)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
