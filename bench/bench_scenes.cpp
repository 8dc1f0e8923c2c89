// SPDX-License-Identifier: MIT
// The game's own scenes, drawn headless: a frame of scene "Title" with the
// background board playing and the menu shown, at a phone's 540 × 960 and
// 1080 × 1920; a frame of scene "Ranking" with its panel open on 100 rows;
// and a process's start to the first presented frame of "Title", the 30
// background patterns generated on the way.
#include "app/App.h"
#include "app/GameHooks.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "records/LocalStorage.h"
#include "scenes/RankingGUI.h"
#include "support/HttpTestServer.h"
#include "support/TempDirectory.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

std::unique_ptr<tileback::App> MakeApp(const std::string& scene, int width, int height,
                                       const std::string& dataDir,
                                       const std::string& baseUrl = "") {
    tileback::Options o;
    o.headless = true;
    o.renderHeadless = true;
    o.width = width;
    o.height = height;
    o.scene = scene;
    o.dataDir = dataDir;
    o.scenesDir = std::string(TILEBACK_SOURCE_DIR) + "/scenes-data";
    o.baseUrl =
        baseUrl.empty() ? "http://127.0.0.1:9/tileback____" + std::string(100, 'x') + "/" : baseUrl;
    auto app = std::make_unique<tileback::App>(o, tileback::MakeGameHooks(o));
    app->Start();
    return app;
}

// A frame as the game draws it: only what changed since the last one. With
// a third argument of 1, the whole frame is drawn again every time.
void BM_TitleFrame(benchmark::State& state) {
    platform::testing::TempDirectory data("tileback-bench-title");
    auto app = MakeApp("Title", static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                       data.Path().string());
    // Past the fade-in, with the board's patterns on screen.
    for (int i = 0; i < 300; ++i) {
        app->RunFrame();
    }
    const bool whole = state.range(2) != 0;
    for (auto _ : state) {
        if (whole) {
            app->GetRenderer()->Invalidate();
        }
        app->RunFrame();
    }
}
BENCHMARK(BM_TitleFrame)
    ->Args({540, 960, 0})
    ->Args({1080, 1920, 0})
    ->Args({540, 960, 1})
    ->Args({1080, 1920, 1})
    ->Unit(benchmark::kMillisecond);

// A ranking answer of `count` rows, as the server writes one.
std::string RankingAnswer(int count) {
    nlohmann::json rows = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        char id[33];
        std::snprintf(id, sizeof id, "%032x", i);
        rows.push_back({{"id", id},
                        {"name", i % 2 ? "あいうえおかきく" : "Player" + std::to_string(i % 100)},
                        {"chain_n", "6-4"},
                        {"score", std::to_string(20000 - i * 7)}});
    }
    return rows.dump();
}

// Frames of the Ranking scene once its rows are in: Arg 0 the rows the
// answer held (the table shows 100 of them at most), Arg 1 whether each frame
// is drawn whole.
void BM_RankingFrame(benchmark::State& state) {
    platform::testing::TempDirectory data("tileback-bench-ranking");
    platform::testing::HttpTestServer server;
    const auto count = static_cast<int>(state.range(0));
    server.Answer(200, RankingAnswer(count));
    auto app = MakeApp("Ranking", 540, 960, data.Path().string(), server.BaseUrl());
    auto* gui = app->GetEngine().scenes.FindObjectOfType<tileback::RankingGUI>();
    gui->Show();
    const std::size_t shown = std::min<std::size_t>(static_cast<std::size_t>(count),
                                                    tileback::RankingGUI::kShownRows);
    // Until the rows are in and the panel has slid in.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((gui->rankingTableContents.size() < shown || app->GetEngine().clock.Time() < 1.5) &&
           std::chrono::steady_clock::now() < end) {
        app->RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (gui->rankingTableContents.size() < shown) {
        state.SkipWithError("the rows did not arrive");
        return;
    }
    const bool whole = state.range(1) != 0;
    for (auto _ : state) {
        if (whole) {
            app->GetRenderer()->Invalidate();
        }
        app->RunFrame();
    }
}
BENCHMARK(BM_RankingFrame)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);

// The frame in which a ranking answer of Arg rows arrives: it is read,
// checked, and the table's rows are made, in one frame. Each iteration
// closes and opens the panel (a fresh fetch) and times only that frame.
void BM_RankingAnswerFrame(benchmark::State& state) {
    platform::testing::TempDirectory data("tileback-bench-ranking-answer");
    platform::testing::HttpTestServer server;
    server.Answer(200, RankingAnswer(static_cast<int>(state.range(0))));
    auto app = MakeApp("Ranking", 540, 960, data.Path().string(), server.BaseUrl());
    auto* gui = app->GetEngine().scenes.FindObjectOfType<tileback::RankingGUI>();
    for (int i = 0; i < 3; ++i) {
        app->RunFrame();
    }
    for (auto _ : state) {
        state.PauseTiming();
        gui->Hide();
        gui->Show();
        platform::GameObject* first =
            gui->rankingTableContents.empty() ? nullptr : gui->rankingTableContents.front();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool arrived = false;
        while (!arrived && std::chrono::steady_clock::now() < end) {
            // Wait outside the timing until the answer is in the client's hands.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            state.ResumeTiming();
            app->RunFrame();
            state.PauseTiming();
            arrived = !gui->rankingTableContents.empty() &&
                      gui->rankingTableContents.front() != first;
        }
        if (!arrived) {
            state.SkipWithError("the rows did not arrive");
            return;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RankingAnswerFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ProcessToFirstTitleFrame(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path exe =
        fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tileback";
    if (!fs::exists(exe)) {
        state.SkipWithError("the tileback executable is not built");
        return;
    }
    platform::testing::TempDirectory data("tileback-bench-start");
    const std::string shot = data / "first.png";
    const std::string command = exe.string() + " --headless --frames 1 --scene Title --data-dir " +
                                data.Path().string() + " --screenshot " + shot +
                                " --at 0 >/dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("tileback --frames 1 failed");
            return;
        }
    }
}
BENCHMARK(BM_ProcessToFirstTitleFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
