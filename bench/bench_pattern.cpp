// SPDX-License-Identifier: MIT
// Generation cost of the two kinds of pattern the game makes: one pattern of
// the game board, and the 30 background patterns made at start-up.
#include "board/BackgroundPatternStore.h"
#include "board/BoardComponents.h"
#include "board/PatternGenerator.h"
#include "platform/scene/Engine.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using tileback::Pattern;
using tileback::PatternGenerator;

// One new pattern on the 4 x 5 game board with chain length 6, avoiding the
// 12 tiles of the two patterns the tracer keeps in view.
void BM_GamePattern(benchmark::State& state) {
    platform::Random random(7);
    PatternGenerator generator(4, 5, random);
    generator.SetChainLength(6);
    std::vector<int> none;
    std::vector<int> front = tileback::TraceOrder(generator.Generate(none));
    std::vector<int> newest = front;
    for (auto _ : state) {
        std::vector<int> ignore = front;
        ignore.insert(ignore.end(), newest.begin(), newest.end());
        Pattern pattern = generator.Generate(ignore);
        benchmark::DoNotOptimize(pattern.data());
        front = newest;
        newest = tileback::TraceOrder(pattern);
    }
}
BENCHMARK(BM_GamePattern);

// The background store's whole set-up, as the first background board of a
// run asks for it: 30 patterns of 20 tiles on the 10 x 16 board, each
// avoiding the three before it (newest first) and, near the end of the list,
// the first ones too (oldest first), since the background plays the list
// round and round. Each round starts from an empty history.
void BM_BackgroundStore30(benchmark::State& state) {
    platform::Engine engine(11);
    tileback::RegisterBoardComponents(engine.registry);
    auto& store = tileback::BackgroundPatternStore::Instance(engine);
    for (auto _ : state) {
        store.ignoreList.clear();
        const auto& list = store.SetupPatternList();
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_BackgroundStore30)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
