// The browser's main loop: the page paints when it will, and each paint runs
// one frame of the App (emscripten_set_main_loop_arg with the browser's own
// timing, requestAnimationFrame). Nothing may block: the data directory is
// loaded asynchronously before the App is made, and the App lives on between
// frames in this file's one running game.
#include "app/MainLoop.h"

#include "app/App.h"
#include "platform/input/InputEvent.h"
#include "platform/files/BrowserFiles.h"
#include "protocol/DataDirectory.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <iostream>
#include <optional>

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

// An end a frame run outside the main loop asked for, which the next frame
// of the loop carries out.
std::optional<int>& EndAsked() {
    static std::optional<int> code;
    return code;
}

// One frame of the App; its exit code once the run is over.
std::optional<int> StepApp() {
    static bool first = true;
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
    return code;
}

void Frame(void*) {
    if (!TheApp()) {
        return;
    }
    const std::optional<int> code = EndAsked() ? EndAsked() : StepApp();
    if (code) {
        End(*code);
    }
}

// Queues one event of the page's text box for the App's next frame.
void PushText(platform::InputEvent::Kind kind, const char* text) {
    if (!TheApp() || !text) {
        return;
    }
    platform::InputEvent e;
    e.kind = kind;
    e.text = text;
    TheApp()->Push(std::move(e));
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

// What is typed into the page's hidden text box (TextEntry) reaches the game
// as the window's own input events would: text, the IME's composition in
// progress (empty once it ends), and the editing keys the box takes.
extern "C" EMSCRIPTEN_KEEPALIVE void tileback_text_typed(const char* utf8) {
    PushText(platform::InputEvent::Kind::Text, utf8);
}

extern "C" EMSCRIPTEN_KEEPALIVE void tileback_text_composition(const char* utf8) {
    PushText(platform::InputEvent::Kind::Composition, utf8);
}

// A key by the game's name for it ("Backspace", "Return"), pressed and
// released (the queue lets the release wait a frame).
extern "C" EMSCRIPTEN_KEEPALIVE void tileback_text_key(const char* name) {
    if (!name || !*name) {
        return;
    }
    PushText(platform::InputEvent::Kind::KeyDown, name);
    PushText(platform::InputEvent::Kind::KeyUp, name);
}

// Text the IME gave up as a tap came (a tap ends the field's edit when it
// lands elsewhere): typed now, and a frame is run at once, so the field holds
// the text before the game sees the tap, which the page delivers after this.
extern "C" EMSCRIPTEN_KEEPALIVE void tileback_text_commit(const char* utf8) {
    if (!TheApp() || EndAsked()) {
        return;
    }
    tileback_text_typed(utf8);
    EndAsked() = StepApp();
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
    const std::string dir = protocol::DataDirectory::Resolve(options.dataDir);
    // main() returns before the storage answers: the runtime must live on.
    emscripten_runtime_keepalive_push();
    platform::BrowserFiles::Mount(dir, [options, make, dir](const std::string& problem) {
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
