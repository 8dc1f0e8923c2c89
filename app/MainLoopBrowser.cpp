// The browser's main loop: the page paints when it will, and each paint runs
// one frame of the App (emscripten_set_main_loop_arg with the browser's own
// timing, requestAnimationFrame). Nothing may block: the data directory is
// loaded asynchronously before the App is made, and the App lives on between
// frames in this file's one running game.
#include "app/MainLoop.h"

#include "app/App.h"
#include "platform/storage/BrowserStorage.h"
#include "platform/storage/DataDirectory.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <iostream>

namespace tileback {

namespace {

// The running game, from its first frame to its end.
std::unique_ptr<App>& TheApp() {
    static std::unique_ptr<App> app;
    return app;
}

// Ends the page's program: the App goes first (its trace is closed, its
// requests aborted), then the runtime, whose end the page hears as Module.onExit.
void End(int code) {
    emscripten_cancel_main_loop();
    TheApp().reset();
    emscripten_force_exit(code);
}

void Frame(void*) {
    static bool first = true;
    if (!TheApp()) {
        return;
    }
    const std::optional<int> code = TheApp()->Step();
    if (first) {
        first = false;
        // The page's loading indicator goes once the game shows.
        EM_ASM({
            if (Module['onFirstFrame']) {
                Module['onFirstFrame']();
            }
        });
    }
    if (code) {
        End(*code);
    }
}

} // namespace

// The page's back key (a browser's back button or gesture, which the page
// turns into this call): Escape pressed and released, as a phone's back key.
extern "C" EMSCRIPTEN_KEEPALIVE void tileback_back_key() {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
        e.key.keysym.sym = SDLK_AC_BACK;
        SDL_PushEvent(&e);
    }
}

int RunMainLoop(Options options, const AppFactory& make) {
    // The browser shows one frame a paint: the renderer must not wait for one too.
    options.paceFrames = false;
    // A page's wasm has no threads (they need a cross-origin isolated page):
    // the main thread draws alone.
    options.renderThreads = 1;
    // SDL's window surface in a browser is as large as the canvas in CSS
    // pixels, and is copied into the canvas unscaled: a canvas of device
    // pixels would show the frame in its corner. So frames are drawn at CSS
    // pixels, which the browser scales to the screen (the cheapest size on a
    // phone, too), whatever the window asks for.
    SDL_SetHintWithPriority(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "1", SDL_HINT_OVERRIDE);
    const std::string dir = platform::DataDirectory::Resolve(options.dataDir);
    // main() returns before the storage answers: the runtime must live on.
    emscripten_runtime_keepalive_push();
    platform::BrowserStorage::Mount(dir, [options, make, dir](const std::string& problem) {
        emscripten_runtime_keepalive_pop();
        if (!problem.empty()) {
            std::cerr << "tileback: " << dir << ": " << problem
                      << "; the best score and identity are kept for this visit only\n";
        }
        try {
            TheApp() = make(options);
        } catch (const AppError& e) {
            std::cerr << "tileback: " << e.what() << "\n";
            End(e.exitCode);
            return;
        }
        emscripten_set_main_loop_arg(Frame, nullptr, 0, 0);
    });
    return 0;
}

} // namespace tileback
