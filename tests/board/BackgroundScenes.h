// SPDX-License-Identifier: MIT
#pragma once

// A scenes directory of its own for the background board's tests: the game's
// real background tile template, a scene "Background" holding the 10 × 16
// board behind a tracer, and an empty scene to leave it for. Removed again
// when the test ends.

#include "board/BoardComponents.h"
#include "platform/visual/VisualComponents.h"
#include "platform/scene/Engine.h"

#include "support/EngineFrames.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace tileback::testing {

// The background board of the game's scenes, as scene data.
inline nlohmann::json BackgroundObject(int columns = 10, int rows = 16) {
    return {{"name", "Background"},
            {"components",
             {{{"type", "Board"},
               {"tile", "templates/BackgroundTile"},
               {"columns", columns},
               {"rows", rows},
               {"pitch", 1.7},
               {"rowsDown", false},
               {"centred", false}},
              {{"type", "BackgroundPatternTracer"}}}}};
}

class BackgroundScenes {
public:
    explicit BackgroundScenes(std::uint64_t seed = 1) {
        static int counter = 0;
        dir_ =
            std::filesystem::temp_directory_path() /
            ("tileback-background-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(dir_ / "templates");
        std::filesystem::copy_file(std::string(TILEBACK_SOURCE_DIR) +
                                       "/scenes-data/templates/BackgroundTile.json",
                                   dir_ / "templates" / "BackgroundTile.json");
        Write("Background", {{"objects", {BackgroundObject()}}});
        Write("Empty", {{"objects", {{{"name", "Nothing"}}}}});
        engine_ = std::make_unique<platform::Engine>(seed, dir_.string());
        platform::RegisterVisualComponents(engine_->registry);
        RegisterBoardComponents(engine_->registry);
    }
    ~BackgroundScenes() {
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }
    BackgroundScenes(const BackgroundScenes&) = delete;
    BackgroundScenes& operator=(const BackgroundScenes&) = delete;

    platform::Engine& Engine() { return *engine_; }
    // Writes scene `name` of the directory.
    void Write(const std::string& name, const nlohmann::json& scene) {
        std::ofstream(dir_ / (name + ".json")) << scene.dump(1);
    }
    // Writes the trace into the directory from now on.
    void OpenTrace() { engine_->trace.Open((dir_ / "trace.jsonl").string()); }
    // The trace events of `type` written so far, in order.
    std::vector<nlohmann::json> TraceOf(const std::string& type) const {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir_ / "trace.jsonl");
        std::string line;
        while (std::getline(in, line)) {
            nlohmann::json event = nlohmann::json::parse(line);
            if (event["type"] == type) {
                out.push_back(std::move(event));
            }
        }
        return out;
    }
    // A load requested during a frame, carried out at its end, as the game does it.
    void Load(const std::string& name) {
        engine_->scenes.LoadScene(name);
        platform::testing::RunFrame(*engine_);
    }

private:
    std::filesystem::path dir_;
    std::unique_ptr<platform::Engine> engine_;
};

} // namespace tileback::testing
