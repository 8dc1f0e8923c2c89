// SPDX-License-Identifier: MIT
#pragma once

// A whole game of the real scene data, run headless in-process with a fixed
// step and seed, driven by finger events and read back through its
// components and its trace.

#include "app/App.h"
#include "app/GameHooks.h"
#include "board/Tile.h"
#include "platform/visual/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/ui/RectTransform.h"
#include "play/GameController.h"
#include "play/PatternTracer.h"
#include "play/ScoreManager.h"
#include "store/Storage.h"
#include "support/TempDirectory.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tileback::testing {

class GameRun {
public:
    struct Settings {
        std::string scene = "Main";
        std::vector<std::pair<std::string, std::string>> sets;
        std::optional<double> timeLimit;
        std::uint64_t seed = 3;
        std::optional<float> autoplay;
        // The data directory; a fresh one of the run's own when not given.
        std::optional<std::string> dataDir;
        // Draw every frame, so that Screenshot() can read the pixels.
        bool draw = false;
        // The ranking server; none: a loopback port where nothing listens.
        std::optional<std::string> baseUrl;
        // The headless frame's size in pixels.
        int width = 540;
        int height = 960;
        // --lang: English unless a test asks otherwise, so that no test
        // depends on the locale of the machine it runs on; nothing follows
        // the player's choice and the locale.
        std::optional<std::string> lang = "en";
    };

    explicit GameRun(Settings settings) {
        static int counter = 0;
        tracePath_ =
            std::filesystem::temp_directory_path() / ("tileback-run-" + std::to_string(::getpid()) +
                                                      "-" + std::to_string(++counter) + ".jsonl");
        Options options;
        options.headless = true;
        options.scene = settings.scene;
        options.sets = settings.sets;
        options.timeLimit = settings.timeLimit;
        options.seed = settings.seed;
        options.autoplay = settings.autoplay;
        options.scenesDir = std::string(TILEBACK_SOURCE_DIR) + "/scenes-data";
        options.trace = tracePath_.string();
        options.dataDir = settings.dataDir.value_or(dataDir_.Path().string());
        options.renderHeadless = settings.draw;
        options.lang = settings.lang;
        options.width = settings.width;
        options.height = settings.height;
        options.baseUrl = settings.baseUrl.value_or("http://127.0.0.1:9/tileback____" +
                                                    std::string(100, 'x') + "/");
        app_ = std::make_unique<App>(options, MakeGameHooks(options));
        app_->Start();
    }
    ~GameRun() {
        app_.reset();
        std::filesystem::remove(tracePath_);
    }

    platform::Engine& Engine() { return app_->GetEngine(); }
    App& GetApp() { return *app_; }
    double Time() { return Engine().clock.Time(); }
    PatternTracer* Tracer() { return Engine().scenes.FindObjectOfType<PatternTracer>(); }
    ScoreManager* Score() { return Engine().scenes.FindObjectOfType<ScoreManager>(); }
    GameController* Controller() { return Engine().scenes.FindObjectOfType<GameController>(); }
    GameState State() { return Controller()->gameState; }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            app_->RunFrame();
        }
    }
    // Runs frames until `done` holds, at most `seconds` of game time.
    template <class Done> bool RunUntil(Done done, double seconds = 30.0) {
        const double end = Time() + seconds;
        while (!done()) {
            if (Time() > end) {
                return false;
            }
            app_->RunFrame();
        }
        return true;
    }
    bool RunUntilState(GameState state) {
        return RunUntil([&] { return Controller() && State() == state; });
    }
    // As RunUntil, with a millisecond of real time after each frame, so that
    // network transfers (which run in real time) keep pace with game time.
    template <class Done> bool RunPacedUntil(Done done, double seconds = 30.0) {
        const double end = Time() + seconds;
        while (!done()) {
            if (Time() > end) {
                return false;
            }
            app_->RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void PacedWait(double seconds) {
        const double end = Time() + seconds;
        RunPacedUntil([&] { return Time() + 1e-9 >= end; }, seconds + 1.0);
    }
    void Wait(double seconds) {
        const double end = Time() + seconds;
        RunUntil([&] { return Time() + 1e-9 >= end; }, seconds + 1.0);
    }

    // Plays a script from now on (throws AppError as the App does).
    void Play(const std::string& script) { app_->PlayScript(ParseScript(script)); }

    platform::Vec2 TileScreen(int tile) {
        platform::Camera* camera = platform::MainCamera(Engine());
        return camera->WorldToScreen(Tracer()->tiles[tile]->GetTransform().Position(),
                                     Engine().screenSize);
    }
    void Push(platform::InputEvent::Kind kind, platform::Vec2 at) {
        platform::InputEvent e;
        e.kind = kind;
        e.pointer = 1;
        e.position = at;
        app_->Push(e);
        app_->RunFrame();
    }
    // A finger pressed on the first tile, slid across the others one frame
    // apart, and lifted.
    void Slide(const std::vector<int>& tiles) {
        Push(platform::InputEvent::Kind::PointerDown, TileScreen(tiles.front()));
        for (std::size_t i = 1; i < tiles.size(); ++i) {
            Push(platform::InputEvent::Kind::PointerMove, TileScreen(tiles[i]));
        }
        Push(platform::InputEvent::Kind::PointerUp, TileScreen(tiles.back()));
    }
    // The front pattern's tiles, first tile first.
    std::vector<int> Front() { return Tracer()->patternCache.front(); }

    std::vector<nlohmann::json> Trace() {
        std::vector<nlohmann::json> out;
        std::ifstream in(tracePath_);
        std::string line;
        while (std::getline(in, line)) {
            out.push_back(nlohmann::json::parse(line));
        }
        return out;
    }
    std::vector<nlohmann::json> TraceOf(const std::string& type) {
        std::vector<nlohmann::json> out;
        for (auto& e : Trace()) {
            if (e["type"] == type) {
                out.push_back(e);
            }
        }
        return out;
    }

    // The data directory the run uses when none was given.
    const platform::testing::TempDirectory& DataDir() const { return dataDir_; }

private:
    platform::testing::TempDirectory dataDir_{"tileback-run-data"};
    std::filesystem::path tracePath_;
    std::unique_ptr<App> app_;
};

} // namespace tileback::testing
