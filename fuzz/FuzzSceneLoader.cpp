// SPDX-License-Identifier: MIT
// Scene files as the game reads them: the bytes are a scene file beside the
// shipped templates, loaded by name with every component type of the game,
// woken, and run for a few frames. Any fault must end as a SceneDataError
// (the game's one line and exit 2) or a reported run-time fault; anything
// else escaping, a crash, a hang or a sanitizer report is a bug.
#include "FuzzSupport.h"

#include "app/GameHooks.h"
#include "app/Options.h"
#include "platform/input/InputComponents.h"
#include "platform/visual/VisualComponents.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiComponents.h"

#include <cstddef>
#include <cstdint>
#include <fstream>

namespace {

const std::filesystem::path& DataDir() {
    static const std::filesystem::path dir = [] {
        const std::filesystem::path d = tileback::fuzz::ScratchDirectory() / "scenes";
        std::filesystem::create_directories(d);
        std::filesystem::create_directory_symlink(TILEBACK_SOURCE_DIR "/scenes-data/templates",
                                                  d / "templates");
        return d;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tileback::fuzz::QuietStderr();
    {
        std::ofstream out(DataDir() / "Fuzz.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::Engine engine(1, DataDir().string());
    platform::RegisterInputComponents(engine.registry);
    platform::RegisterUiComponents(engine.registry);
    platform::RegisterVisualComponents(engine.registry);
    tileback::MakeGameHooks(tileback::Options{}).registerComponents(engine);
    try {
        engine.scenes.LoadSceneNow("Fuzz");
    } catch (const platform::SceneDataError&) {
        return 0;
    }
    for (int frame = 0; frame < 3 && !engine.scenes.LastError(); ++frame) {
        engine.clock.Advance(1.0 / 60.0);
        engine.input.BeginFrame();
        engine.StepLogic();
    }
    return 0;
}
