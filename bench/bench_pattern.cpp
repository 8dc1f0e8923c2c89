// Generation cost of the two kinds of pattern the game makes: one pattern of
// the game board, and the 30 background patterns made at start-up.
#include "board/PatternGenerator.h"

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

// The background store's whole set-up: 30 patterns of 20 tiles on the 10 x 16
// board, each avoiding the three before it (newest first) and, near the end
// of the list, the first ones too (oldest first), since the background plays
// the list round and round.
void BM_BackgroundStore30(benchmark::State& state) {
    constexpr int max = 30;
    platform::Random random(11);
    PatternGenerator generator(10, 16, random);
    generator.SetChainLength(20);
    std::vector<Pattern> patterns;
    patterns.reserve(max);
    for (auto _ : state) {
        patterns.clear();
        for (int n = 0; n < max; ++n) {
            std::vector<int> ignore;
            const int count = static_cast<int>(patterns.size());
            for (int i = count - 1; i >= 0 && i >= count - 3; --i) {
                ignore.insert(ignore.end(), patterns[i].rbegin(), patterns[i].rend());
            }
            for (int i = 0; i < count + 3 - max; ++i) {
                ignore.insert(ignore.end(), patterns[i].rbegin(), patterns[i].rend());
            }
            patterns.push_back(generator.Generate(ignore));
        }
        benchmark::DoNotOptimize(patterns.data());
    }
}
BENCHMARK(BM_BackgroundStore30)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
