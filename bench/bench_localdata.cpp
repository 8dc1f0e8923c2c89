// SPDX-License-Identifier: MIT
// The local data file's costs: a best-score read (open, read, parse) and a
// best-score write (a read, then the whole file written to a temporary file,
// flushed to disk, renamed over the data file, and the directory flushed).
// Both must stay well under a millisecond on a local disk. The file lives in
// a fresh directory under TMPDIR (else /tmp); point TMPDIR at the disk to
// measure. A tmpfs there is named in the label, since it flushes nothing.
#include "platform/scene/Engine.h"
#include "records/LocalData.h"
#include "records/LocalStorage.h"

#include <benchmark/benchmark.h>

#include <linux/magic.h>
#include <stdlib.h>
#include <sys/vfs.h>

#include <filesystem>
#include <string>

namespace {

using tileback::LocalData;
using tileback::LocalStorage;

// A data directory of its own with a file like a real player's, on an
// engine of its own.
class BenchData {
public:
    BenchData() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tileback-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) {
            dir_ = pattern;
        }
        LocalStorage::SetDataDirectory(engine_, dir_);
        LocalData::SetPlayerInfo(
            engine_,
            tileback::JsonModel::PlayerInfo{"山田タロウ", "5f0c3e9a-2b41-4d7e-9c1a-8e6f2d3b7a10"});
        LocalData::RaiseBestScore(engine_, "12345");
        struct statfs info {};
        if (::statfs(dir_.c_str(), &info) == 0 && info.f_type == TMPFS_MAGIC) {
            label_ = "tmpfs: no disk flush";
        }
    }
    ~BenchData() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::string& Label() const { return label_; }
    platform::Engine& Engine() { return engine_; }

private:
    platform::Engine engine_;
    std::string dir_;
    std::string label_;
};

void BM_BestScoreRead(benchmark::State& state) {
    BenchData data;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LocalData::BestScore(data.Engine()));
    }
    state.SetLabel(data.Label());
}
BENCHMARK(BM_BestScoreRead)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlayerInfoRead(benchmark::State& state) {
    BenchData data;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LocalData::PlayerInfo(data.Engine()));
    }
    state.SetLabel(data.Label());
}
BENCHMARK(BM_PlayerInfoRead)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BestScoreWrite(benchmark::State& state) {
    BenchData data;
    int score = 0;
    for (auto _ : state) {
        LocalData::RaiseBestScore(data.Engine(), std::to_string(++score));
    }
    state.SetLabel(data.Label());
}
BENCHMARK(BM_BestScoreWrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
