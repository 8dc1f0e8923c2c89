// SPDX-License-Identifier: MIT
// Drawing speed and memory: a headless frame of the game's size of scene
// (160 tiles, each a sprite and a line, under a canvas of 30 texts and 30
// images) drawn whole, read back or not, at a window's, a phone's and a 4K
// screen's size on 1, 4 and 8 threads, beside the memory floor (the frame
// written twice with memset); frames in which a few tiles move; and
// the peak memory of a window showing the scene; and the share of a core
// the game takes in a window at rest, in play and on the title, on an X
// server of its own (Xvfb).
#include "app/App.h"
#include "app/GameHooks.h"
#include "platform/render/RenderWorkers.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"
#include "support/XvfbServer.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string WriteScene() {
    using nlohmann::json;
    json objects = json::array();
    json camera = {{"name", "Main Camera"}, {"position", {0, 0, -10}}};
    camera["components"] = json::array({json{{"type", "Camera"}, {"size", 9.6}}});
    objects.push_back(camera);
    for (int i = 0; i < 160; ++i) {
        json sprite = {{"type", "SpriteRenderer"},
                       {"shape", "rounded"},
                       {"size", {0.9, 0.9}},
                       {"color", {0.2, 0.5 + (i % 5) * 0.1, 0.9, 1}}};
        json line = {{"type", "LineRenderer"},
                     {"positions", {{0, 0, 0}, {1, 0.5, 0}}},
                     {"startWidth", 0.08},
                     {"endWidth", 0.12},
                     {"order", 1}};
        json tile = {{"name", "Tile " + std::to_string(i)},
                     {"position", {-4.5 + (i % 10), -7.5 + (i / 10), 0}}};
        tile["components"] = json::array({sprite, line});
        objects.push_back(tile);
    }
    json ui = json::array();
    for (int i = 0; i < 30; ++i) {
        const double y = 900 - i * 60;
        json image = {{"name", "Image " + std::to_string(i)}};
        image["components"] = json::array(
            {json{{"type", "RectTransform"},
                  {"sizeDelta", {300, 50}},
                  {"anchoredPosition", {-300, y}}},
             json{{"type", "Image"}, {"shape", "rounded"}, {"color", {0.1, 0.1, 0.2, 0.6}}}});
        json text = {{"name", "Text " + std::to_string(i)}};
        text["components"] = json::array({json{{"type", "RectTransform"},
                                               {"sizeDelta", {500, 50}},
                                               {"anchoredPosition", {200, y}}},
                                          json{{"type", "Text"},
                                               {"text", "スコア " + std::to_string(i * 137)},
                                               {"fontSize", 36}}});
        ui.push_back(image);
        ui.push_back(text);
    }
    json canvas = {{"name", "Canvas"}, {"children", ui}};
    canvas["components"] = json::array({json{{"type", "Canvas"}}});
    objects.push_back(canvas);
    const std::string dir =
        (std::filesystem::temp_directory_path() / "tileback-bench-render").string();
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/Bench.json") << json{{"objects", objects}}.dump();
    return dir;
}

std::unique_ptr<tileback::App> MakeApp(bool headless, int width = 540, int height = 960,
                                       int threads = 0) {
    tileback::Options o;
    o.headless = headless;
    o.width = width;
    o.height = height;
    if (threads > 0) {
        o.renderThreads = threads;
    }
    o.renderHeadless = true;
    o.dt = 1.0 / 60.0;
    o.scene = "Bench";
    o.scenesDir = WriteScene();
    auto app = std::make_unique<tileback::App>(o);
    app->Start();
    return app;
}

long PeakRssKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// A window showing the scene for 120 frames (headless frames if there is no
// display: run under xvfb-run to measure the window); the counter is the
// process's peak resident memory. Registered first, so that the peak is this
// window's and not that of the benchmarks before it; the sizes come in
// ascending order, so each one's peak is its own. Arguments: width, height.
void BM_PeakMemoryOfAWindow(benchmark::State& state) {
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    for (auto _ : state) {
        auto app =
            MakeApp(!display, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        for (int i = 0; i < 120; ++i) {
            app->RunFrame();
        }
    }
    state.counters["peak_rss_MiB"] = static_cast<double>(PeakRssKiB()) / 1024.0;
}
BENCHMARK(BM_PeakMemoryOfAWindow)
    ->Args({540, 960})
    ->Args({2160, 3840})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The whole frame drawn again and read back. Arguments: the frame's width
// and height (the window's default, a phone's, a 4K screen's), and the
// threads drawing it.
void BM_DrawAndReadBack(benchmark::State& state) {
    auto app = MakeApp(true, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                       static_cast<int>(state.range(2)));
    app->RunFrame();
    platform::Renderer& renderer = *app->GetRenderer();
    // Read back into the same picture each time, as a program reading every
    // frame would, band by band as each is drawn.
    platform::Picture picture;
    for (auto _ : state) {
        renderer.Invalidate();
        renderer.Draw(app->GetEngine(), picture);
        benchmark::DoNotOptimize(picture.rgba.data());
    }
}
BENCHMARK(BM_DrawAndReadBack)
    ->ArgsProduct({{540}, {960}, {1, 4, 8}})
    ->ArgsProduct({{1080}, {1920}, {1, 4, 8}})
    ->ArgsProduct({{2160}, {3840}, {1, 4, 8}})
    ->Unit(benchmark::kMillisecond);

// The same, the frame drawn whole and then read back from memory.
void BM_DrawThenReadBack(benchmark::State& state) {
    auto app = MakeApp(true, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                       static_cast<int>(state.range(2)));
    app->RunFrame();
    platform::Renderer& renderer = *app->GetRenderer();
    platform::Picture picture;
    for (auto _ : state) {
        renderer.Invalidate();
        renderer.Draw(app->GetEngine());
        renderer.ReadPixels(picture);
        benchmark::DoNotOptimize(picture.rgba.data());
    }
}
BENCHMARK(BM_DrawThenReadBack)
    ->ArgsProduct({{2160}, {3840}, {1, 8}})
    ->Unit(benchmark::kMillisecond);

// The whole frame drawn again and not read back, as a window's frame is
// drawn into its surface. Arguments as BM_DrawAndReadBack's.
void BM_DrawOnly(benchmark::State& state) {
    auto app = MakeApp(true, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                       static_cast<int>(state.range(2)));
    app->RunFrame();
    platform::Renderer& renderer = *app->GetRenderer();
    for (auto _ : state) {
        renderer.Invalidate();
        renderer.Draw(app->GetEngine());
    }
}
BENCHMARK(BM_DrawOnly)
    ->ArgsProduct({{540}, {960}, {1, 8}})
    ->ArgsProduct({{1080}, {1920}, {1, 8}})
    ->ArgsProduct({{2160}, {3840}, {1, 8}})
    ->Unit(benchmark::kMillisecond);

// What memory allows a frame: its bytes written twice with memset (once
// for the clear, once for the shapes over it, the least a frame can cost),
// in bands over the threads as the drawing spreads them. The floor the
// drawing benchmarks above are measured against, in the same run.
// Arguments: width, height, threads.
void BM_MemoryFloor(benchmark::State& state) {
    const std::size_t width = static_cast<std::size_t>(state.range(0));
    const std::size_t height = static_cast<std::size_t>(state.range(1));
    const int threads = static_cast<int>(state.range(2));
    std::vector<std::uint32_t> frame(width * height);
    platform::RenderWorkers workers(threads);
    const std::size_t band = (height + static_cast<std::size_t>(threads) - 1) /
                             static_cast<std::size_t>(threads) * width;
    for (auto _ : state) {
        workers.Run(threads, [&](int i) {
            const std::size_t from = std::min(frame.size(), static_cast<std::size_t>(i) * band);
            const std::size_t n = std::min(frame.size() - from, band);
            std::memset(frame.data() + from, 0x40, n * 4u);
            benchmark::ClobberMemory();
            std::memset(frame.data() + from, 0x80, n * 4u);
        });
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_MemoryFloor)
    ->ArgsProduct({{540}, {960}, {1, 8}})
    ->ArgsProduct({{1080}, {1920}, {1, 8}})
    ->ArgsProduct({{2160}, {3840}, {1, 8}})
    ->Unit(benchmark::kMillisecond);

// The loop earlier figures were measured with: the whole frame drawn on one
// thread and read back into a new picture each time, at the window's size.
void BM_ScreenshotOnOneThread(benchmark::State& state) {
    auto app = MakeApp(true, 540, 960, 1);
    app->RunFrame();
    for (auto _ : state) {
        app->GetRenderer()->Invalidate();
        platform::Picture picture = app->Screenshot();
        benchmark::DoNotOptimize(picture.rgba.data());
    }
}
BENCHMARK(BM_ScreenshotOnOneThread)->Unit(benchmark::kMillisecond);

// A whole frame: logic, drawing all of it, presenting, then reading it back.
void BM_FrameWithReadBack(benchmark::State& state) {
    auto app = MakeApp(true, 540, 960, 1);
    for (auto _ : state) {
        app->GetRenderer()->Invalidate();
        app->RunFrame();
        platform::Picture picture = app->GetRenderer()->ReadPixels();
        benchmark::DoNotOptimize(picture.rgba.data());
    }
}
BENCHMARK(BM_FrameWithReadBack)->Unit(benchmark::kMillisecond);

// A frame in which 8 of the 160 tiles turn a little, as a game's board
// does: only their part of the frame is drawn again. Argument: the threads.
void BM_FrameOfFewChanges(benchmark::State& state) {
    auto app = MakeApp(true, 540, 960, static_cast<int>(state.range(0)));
    app->RunFrame();
    std::vector<platform::GameObject*> tiles;
    for (int i = 0; i < 160; i += 20) {
        tiles.push_back(app->GetEngine().scenes.Find("Tile " + std::to_string(i)));
    }
    float turn = 0.0f;
    for (auto _ : state) {
        turn += 1.0f;
        for (platform::GameObject* tile : tiles) {
            tile->transform.localEulerAngles.z = turn;
        }
        app->RunFrame();
    }
    state.counters["pixels_drawn"] = static_cast<double>(app->GetRenderer()->PixelsDrawn());
}
BENCHMARK(BM_FrameOfFewChanges)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// A frame in which nothing changed: recording it and finding that out.
void BM_FrameOfNoChange(benchmark::State& state) {
    auto app = MakeApp(true);
    app->RunFrame();
    for (auto _ : state) {
        app->RunFrame();
    }
}
BENCHMARK(BM_FrameOfNoChange)->Unit(benchmark::kMillisecond);

// The processor time the calling thread has had, in seconds.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// How a frame is timed.
enum class Pacing {
    // Back to back, the clock's time: the cost of the work itself, with the
    // caches, the address translations and the branch history warm.
    BackToBack,
    // A 60th of a second's sleep before each, the thread's processor time:
    // a frame as a window at 60 frames a second has it. While the thread
    // sleeps, other work takes the core and its caches, so each frame finds
    // its pixels, pictures and objects in memory again. On a shared machine
    // that costs about three times the work itself, and it is what a window's
    // share of a core mostly follows.
    Paced,
};

// Frames of a scene drawn headless at a window's size, only where they
// changed, as a window draws them. What a window's share of a core follows,
// without the X server's noise. Each repetition is the same frames from the
// same start (600 back to back, the first 240 paced: the 4 s the window's
// share is measured over); the time is a frame's.
void FramesDrawn(benchmark::State& state, const std::string& scene,
                 std::vector<std::pair<std::string, std::string>> sets,
                 std::optional<float> autoplay, int skipped, Pacing pacing = Pacing::BackToBack) {
    const int frames = pacing == Pacing::Paced ? 240 : 600;
    long long pixels = 0;
    for (auto _ : state) {
        tileback::Options o;
        o.headless = true;
        o.renderHeadless = true;
        o.renderThreads = 1;
        o.dt = 1.0 / 60.0;
        o.scene = scene;
        o.autoplay = autoplay;
        o.sets = sets;
        o.scenesDir = std::string(TILEBACK_SOURCE_DIR) + "/scenes-data";
        tileback::App app(o, tileback::MakeGameHooks(o));
        app.Start();
        for (int i = 0; i < skipped; ++i) {
            app.RunFrame();
        }
        pixels = 0;
        if (pacing == Pacing::Paced) {
            double spent = 0.0;
            for (int i = 0; i < frames; ++i) {
                std::this_thread::sleep_for(std::chrono::microseconds(16667));
                const double before = ThreadSeconds();
                app.RunFrame();
                spent += ThreadSeconds() - before;
                pixels += app.GetRenderer()->PixelsDrawn();
            }
            state.SetIterationTime(spent / frames);
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            app.RunFrame();
            pixels += app.GetRenderer()->PixelsDrawn();
        }
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(spent.count() / frames);
    }
    state.counters["pixels_drawn"] = static_cast<double>(pixels) / frames;
}

// Play, from 6 s in (past the fade-in and the opening run, as the window's
// measure is): the tiles of the patterns shown and traced fading and
// bouncing, the touch bursts, the time bar.
void BM_PlayFrameDrawn(benchmark::State& state) {
    FramesDrawn(state, "Main", {{"BackNum", "2"}}, 0.8f, 360);
}
BENCHMARK(BM_PlayFrameDrawn)->Iterations(3)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The title with its background board running, from 3 s in.
void BM_TitleFrameDrawn(benchmark::State& state) {
    FramesDrawn(state, "Title", {}, std::nullopt, 180);
}
BENCHMARK(BM_TitleFrameDrawn)->Iterations(3)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same two, a frame every 60th of a second.
void BM_PlayFramePaced(benchmark::State& state) {
    FramesDrawn(state, "Main", {{"BackNum", "2"}}, 0.8f, 360, Pacing::Paced);
}
BENCHMARK(BM_PlayFramePaced)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_TitleFramePaced(benchmark::State& state) {
    FramesDrawn(state, "Title", {}, std::nullopt, 180, Pacing::Paced);
}
BENCHMARK(BM_TitleFramePaced)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A child process with `DISPLAY` set, its output thrown away; ended with
// the benchmark whatever way it ends.
pid_t Spawn(const std::vector<std::string>& args, const std::string& display) {
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        if (!display.empty()) {
            setenv("DISPLAY", display.c_str(), 1);
        }
        unsetenv("SDL_VIDEODRIVER");
        std::vector<char*> argv;
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Nanoseconds a process's threads have run.
double CpuNs(pid_t pid) {
    double total = 0.0;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(dir, ec)) {
        std::ifstream in(task.path() / "schedstat");
        double ns = 0.0;
        if (in >> ns) {
            total += ns;
        }
    }
    return total;
}

// The game in a 540 × 960 window on an X server of its own, from `from`
// seconds after its start for `span` seconds; the counters are the share of
// one core the game took (its own process: the X server's share is apart)
// and the X server's. Arguments: which scene (0 the title, 1 a game in
// play, 2 a scene where nothing moves).
void BM_WindowCpuShare(benchmark::State& state) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string game =
        (std::filesystem::path(self).parent_path().parent_path() / "tileback").string();
    const std::string source = TILEBACK_SOURCE_DIR;
    std::vector<std::string> args = {game, "--size", "540x960", "--seconds", "30"};
    double from = 3.0;
    switch (state.range(0)) {
    case 0:
        args.insert(args.end(), {"--scenes-dir", source + "/scenes-data", "--scene", "Title"});
        break;
    case 1:
        args.insert(args.end(), {"--scenes-dir", source + "/scenes-data", "--scene", "Main",
                                 "--autoplay=0.8", "--set", "BackNum=2"});
        // The fade-in and the two patterns of the opening run come first.
        from = 6.0;
        break;
    default:
        args.insert(args.end(),
                    {"--scenes-dir", source + "/tests/data/render", "--scene", "Probe"});
        break;
    }
    const double span = 4.0;
    double game_share = 0.0;
    double server_share = 0.0;
    for (auto _ : state) {
        platform::testing::XvfbServer server("1280x1024x24");
        if (server.display.empty()) {
            state.SkipWithError("Xvfb cannot start (Debian package xvfb)");
            return;
        }
        const pid_t pid = Spawn(args, server.display);
        std::this_thread::sleep_for(std::chrono::duration<double>(from));
        const double g0 = CpuNs(pid);
        const double s0 = CpuNs(server.pid);
        std::this_thread::sleep_for(std::chrono::duration<double>(span));
        game_share = (CpuNs(pid) - g0) / (span * 1e9) * 100.0;
        server_share = (CpuNs(server.pid) - s0) / (span * 1e9) * 100.0;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    state.counters["game_cpu_percent"] = game_share;
    state.counters["xvfb_cpu_percent"] = server_share;
}
BENCHMARK(BM_WindowCpuShare)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
