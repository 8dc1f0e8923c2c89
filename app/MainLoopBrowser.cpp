// SPDX-License-Identifier: MIT
// The browser's main loop: the page paints when it will, and each paint runs
// one frame of the App (emscripten_set_main_loop_arg with the browser's own
// timing, requestAnimationFrame). Nothing may block: the data directory is
// loaded asynchronously before the App is made, and the App lives on between
// frames in this file's one running game. A headless run has nothing to
// paint and steps by the fixed time step whatever the real time: each paint
// runs as many of its frames as fit in a share of the paint's interval, as
// fast as the desktop's headless run, and the page stays responsive.
#include "app/MainLoop.h"

#include "app/App.h"
#include "app/PagePixels.h"
#include "platform/devices/PageBridge.h"
#include "platform/input/InputEvent.h"
#include "platform/files/BrowserFiles.h"
#include "platform/render/Renderer.h"
#include "platform/visual/Camera.h"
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

// Whether the run is headless: its frames go in batches (BatchedFrames).
bool& Headless() {
    static bool headless = false;
    return headless;
}

// The canvas drawn with the screen's own pixels (ChoosePagePixels) at the
// size the page gives it, which is the whole page: the window follows the
// page before each frame, and the next frame is drawn at the new size.
void FitCanvas() {
    const platform::PageBridge::CanvasLayout layout = platform::PageBridge::Canvas();
    if (layout.cssSize.x < 1.0f || layout.cssSize.y < 1.0f) {
        return;
    }
    const PagePixels pixels = ChoosePagePixels(layout.cssSize, layout.devicePixelRatio);
    if (platform::Renderer* renderer = TheApp()->GetRenderer()) {
        renderer->ResizeWindow(pixels.width, pixels.height);
    }
}

// The page behind the canvas takes the scene's own background colour, so
// that nothing the canvas leaves (a phone's notch, the moment of a resize)
// shows another.
void FollowBackground() {
    static std::optional<platform::Color> told;
    platform::Camera* camera = platform::MainCamera(TheApp()->GetEngine());
    if (!camera) {
        return;
    }
    const platform::Color c = camera->background;
    if (!told || told->r != c.r || told->g != c.g || told->b != c.b) {
        told = c;
        platform::PageBridge::TellBackground(c);
    }
}

// One frame of the App; its exit code once the run is over.
std::optional<int> StepApp() {
    static bool first = true;
    if (!Headless()) {
        FitCanvas();
    }
    const std::optional<int> code = TheApp()->Step();
    if (first) {
        first = false;
        // The page's loading indicator goes once the game shows.
        platform::PageBridge::TellFirstFrame();
    }
    if (!code && TheApp()) {
        FollowBackground();
    }
    return code;
}

// The real time a paint of a headless run spends on its frames, in ms: well
// within a 60 Hz paint's interval.
constexpr double kBatchMilliseconds = 10.0;

// One paint's frames of a headless run: at least one, then more until the
// batch's real time is spent or the run ends. The game's time is the fixed
// step's, so how the frames fall into paints changes nothing in the game.
std::optional<int> BatchedFrames() {
    const double until = emscripten_get_now() + kBatchMilliseconds;
    std::optional<int> code;
    do {
        code = EndAsked() ? EndAsked() : StepApp();
    } while (!code && emscripten_get_now() < until);
    return code;
}

void Frame(void*) {
    if (!TheApp()) {
        return;
    }
    const std::optional<int> code = Headless()  ? BatchedFrames()
                                    : EndAsked() ? EndAsked()
                                                 : StepApp();
    if (code) {
        End(*code);
    }
}

// The page's calls, as the running game's input: the back key is Escape
// pressed and released, as a phone's back key; what the text box gives is
// queued for the next frame, and text the IME gave up as a tap came is typed
// and a frame run at once, so the field holds it before the game sees the tap.
void HandlePageCalls() {
    platform::PageBridge::Handlers handlers;
    handlers.backKey = [] {
        for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
            e.key.keysym.sym = SDLK_AC_BACK;
            SDL_PushEvent(&e);
        }
    };
    handlers.textEvent = [](platform::InputEvent e) {
        if (TheApp()) {
            TheApp()->Push(std::move(e));
        }
    };
    handlers.textCommit = [](const std::string& utf8) {
        if (!TheApp() || EndAsked()) {
            return;
        }
        platform::InputEvent e;
        e.kind = platform::InputEvent::Kind::Text;
        e.text = utf8;
        TheApp()->Push(std::move(e));
        TheApp()->StepAtNextFrame();
        EndAsked() = StepApp();
    };
    platform::PageBridge::SetHandlers(std::move(handlers));
}

} // namespace

int RunMainLoop(Options options, const AppFactory& make) {
    // The browser shows one frame a paint: the renderer must not wait for one too.
    options.paceFrames = false;
    // A page's wasm has no threads (they need a cross-origin isolated page):
    // the main thread draws alone.
    options.renderThreads = 1;
    Headless() = options.headless;
    // SDL's window surface in a browser is as large as its window, and SDL
    // would size its window in CSS pixels and the canvas in device pixels,
    // showing the frame in the canvas's corner. So SDL knows nothing of the
    // device's pixels: the page lays the canvas out in CSS pixels, and the
    // window is made as many pixels as the screen has there (FitCanvas), a
    // pixel of the canvas for each of the frame.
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
        HandlePageCalls();
        if (platform::Renderer* renderer = TheApp()->GetRenderer()) {
            // The frame's changed parts go to the canvas from the game's memory.
            renderer->SetShowHook([parts = std::vector<int>()](
                                      const std::uint32_t* pixels, int width, int height, int stride,
                                      const std::vector<platform::PixelRect>& shown) mutable {
                if (stride != width) {
                    return false;
                }
                parts.clear();
                for (const platform::PixelRect& r : shown) {
                    parts.insert(parts.end(), {r.x0, r.y0, r.Width(), r.Height()});
                }
                return platform::PageBridge::ShowFrame(pixels, width, height, parts.data(),
                                                       static_cast<int>(shown.size()));
            });
        }
        emscripten_set_main_loop_arg(Frame, nullptr, 0, 0);
    });
    return 0;
}

} // namespace tileback
