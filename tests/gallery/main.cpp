// SPDX-License-Identifier: MIT
// tileback-gallery: the widget gallery in a window (or headless), to look at
// every widget and ease by eye. Takes the game's options; the scene is
// "Gallery" from tests/data unless --scene or --scenes-dir say otherwise.
#include "app/App.h"
#include "support/GalleryComponents.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    tileback::Options options;
    if (const auto code = tileback::ReadCommandLine("tileback-gallery", args, options)) {
        return *code;
    }
    bool sceneGiven = false;
    for (const std::string& a : args) {
        sceneGiven = sceneGiven || a == "--scene" || a.rfind("--scene=", 0) == 0;
    }
    if (!sceneGiven) {
        options.scene = "Gallery";
    }
    if (!options.scenesDir) {
        options.scenesDir = std::string(TILEBACK_SOURCE_DIR) + "/tests/data";
    }
    tileback::AppHooks hooks;
    hooks.registerComponents = [](platform::Engine& engine) {
        tileback::RegisterGalleryComponents(engine.registry);
    };
    try {
        tileback::App app(options, hooks);
        return app.Run();
    } catch (const tileback::AppError& e) {
        std::cerr << "tileback-gallery: " << e.what() << "\n";
        return e.exitCode;
    }
}
