// SPDX-License-Identifier: MIT
// Start-up: from nothing to the first presented frame, in-process (the App
// with its renderer, fonts and textures, the scene loaded, one frame drawn)
// and as a process (the built gallery executable run with --frames 1).
#include "app/App.h"
#include "support/GalleryComponents.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

tileback::Options GalleryOptions() {
    tileback::Options o;
    o.headless = true;
    o.renderHeadless = true;
    o.scene = "Gallery";
    o.scenesDir = std::string(TILEBACK_SOURCE_DIR) + "/tests/data";
    return o;
}

void BM_AppToFirstPresentedFrame(benchmark::State& state) {
    for (auto _ : state) {
        tileback::AppHooks hooks;
        hooks.registerComponents = [](platform::Engine& engine) {
            tileback::RegisterGalleryComponents(engine.registry);
        };
        tileback::App app(GalleryOptions(), hooks);
        app.Start();
        app.RunFrame();
    }
}
BENCHMARK(BM_AppToFirstPresentedFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ProcessToFirstFrame(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path exe = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tests" /
                         "tileback-gallery";
    if (!fs::exists(exe)) {
        state.SkipWithError("the tileback-gallery executable is not built");
        return;
    }
    const std::string shot = (fs::temp_directory_path() / "tileback-bench-startup.png").string();
    const std::string command = exe.string() + " --headless --frames 1 --screenshot " + shot +
                                " --at 0 >/dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("tileback-gallery --frames 1 failed");
            return;
        }
    }
}
BENCHMARK(BM_ProcessToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
