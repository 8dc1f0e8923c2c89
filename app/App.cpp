#include "app/App.h"

#include "app/GalleryComponents.h"
#include "platform/input/InputComponents.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/RenderError.h"
#include "platform/render/Renderer.h"
#include "platform/render/WorldPass.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiPass.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

namespace tileback {

namespace {
constexpr double kMaxWindowDt = 1.0 / 3.0;
constexpr double kEpsilon = 1e-9;
} // namespace

App::App(Options options, AppHooks hooks) : options_(std::move(options)), hooks_(std::move(hooks)) {
    scenesDir_ = FindScenesDir(options_);
    if (scenesDir_.empty()) {
        throw AppError(2, "no scenes-data directory found; give --scenes-dir DIR");
    }
    if (!std::filesystem::is_directory(scenesDir_)) {
        throw AppError(2, "--scenes-dir " + scenesDir_ + ": no such directory");
    }
    engine_ = std::make_unique<platform::Engine>(options_.seed, scenesDir_);
    engine_->screenSize = {static_cast<float>(options_.width), static_cast<float>(options_.height)};
    platform::RegisterInputComponents(engine_->registry);
    platform::RegisterUiComponents(engine_->registry);
    platform::RegisterRenderComponents(engine_->registry);
    RegisterGalleryComponents(engine_->registry);
    if (hooks_.registerComponents) {
        hooks_.registerComponents(*engine_);
    }
    if (options_.script) {
        try {
            PlayScript(LoadScript(*options_.script));
        } catch (const ScriptError& e) {
            throw AppError(2, e.what());
        }
    }
    if (options_.trace && !engine_->trace.Open(*options_.trace)) {
        throw AppError(2, "--trace " + *options_.trace + ": cannot be written");
    }
    screenshotsTaken_.assign(options_.screenshots.size(), false);
    if (!options_.headless || !options_.screenshots.empty() || options_.renderHeadless) {
        platform::RendererOptions ro;
        ro.headless = options_.headless;
        ro.width = options_.width;
        ro.height = options_.height;
        ro.assetDir = scenesDir_;
        ro.threads = options_.renderThreads.value_or(0);
        ro.checkChanges = options_.renderCheck;
        try {
            renderer_ = std::make_unique<platform::Renderer>(ro);
        } catch (const platform::RenderError& e) {
            throw AppError(1, e.what());
        }
        if (!options_.headless) {
            // Without a display SDL quietly falls back to drawing off screen:
            // a window nobody can see is a failure to open one.
            const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
            if (driver == "offscreen" || driver == "dummy") {
                renderer_.reset();
                throw AppError(1, "cannot open a display (no X server or Wayland session: set DISPLAY, run under "
                                  "xvfb-run from the Debian package xvfb, or use --headless)");
            }
        }
        // The world, then the canvases over it.
        renderer_->AddPass(std::make_unique<platform::WorldPass>());
        renderer_->AddPass(std::make_unique<platform::UiPass>());
        engine_->screenSize = renderer_->DrawableSize();
        if (!options_.headless) {
            SDL_StopTextInput();
        }
    }
    ui_ = std::make_unique<platform::UiEventSystem>(*engine_);
    pointers_ = std::make_unique<platform::PointerDispatch>(*engine_);
    pointers_->SetScreenToWorld([this](platform::Vec2 pixel) -> std::optional<platform::Vec2> {
        if (platform::Camera* camera = platform::MainCamera(*engine_)) {
            return camera->ScreenToWorld(pixel, engine_->screenSize);
        }
        return std::nullopt;
    });
    pointers_->SetBlocked([this](const platform::Input::Pointer& p) { return ui_->Holds(p.id); });
    engine_->scenes.onLoadError = [this](const std::string& message) {
        std::cerr << "tileback: " << message << "\n";
        Quit(2);
    };
}

App::~App() = default;

void App::PlayScript(Script script) {
    script_ = std::move(script);
    scriptNext_ = 0;
    scriptStart_ = engine_->clock.Time();
}

void App::Start() {
    if (started_) {
        return;
    }
    started_ = true;
    if (hooks_.beforeFirstScene) {
        hooks_.beforeFirstScene(*this);
    }
    try {
        engine_->scenes.LoadSceneNow(options_.scene);
    } catch (const platform::SceneDataError& e) {
        throw AppError(2, e.what());
    }
}

void App::Quit(int exitCode) {
    if (!quit_) {
        quit_ = exitCode;
    }
}

std::int64_t App::FingerId(std::int64_t sdlFinger, bool lift) {
    auto it = fingers_.find(sdlFinger);
    std::int64_t id = 0;
    if (it != fingers_.end()) {
        id = it->second;
    } else {
        // The lowest number no finger holds, as phones number touches.
        while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& kv) { return kv.second == id; })) {
            ++id;
        }
        fingers_[sdlFinger] = id;
    }
    if (lift) {
        fingers_.erase(sdlFinger);
    }
    return id;
}

void App::GatherWindowEvents() {
    using Kind = platform::InputEvent::Kind;
    const platform::Vec2 ratio = renderer_->PixelRatio();
    const platform::Vec2 screen = engine_->screenSize;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        platform::InputEvent ev;
        switch (e.type) {
        case SDL_QUIT:
            Quit(0);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                Quit(0);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) {
                break;
            }
            const SDL_Keycode sym = e.key.keysym.sym;
            if (sym == SDLK_F11 && e.type == SDL_KEYDOWN) {
                renderer_->ToggleFullscreen();
            }
            // The phone's back key is Escape to the game.
            ev.text = sym == SDLK_AC_BACK ? "Escape" : SDL_GetKeyName(sym);
            if (ev.text.empty()) {
                break;
            }
            ev.kind = e.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp;
            queue_.Push(ev);
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) {
                break;
            }
            ev.kind = Kind::PointerMove;
            ev.pointer = platform::Input::kMouse;
            ev.position = {static_cast<float>(e.motion.x) * ratio.x, static_cast<float>(e.motion.y) * ratio.y};
            queue_.Push(ev);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) {
                break;
            }
            ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? Kind::PointerDown : Kind::PointerUp;
            ev.pointer = platform::Input::kMouse;
            ev.position = {static_cast<float>(e.button.x) * ratio.x, static_cast<float>(e.button.y) * ratio.y};
            queue_.Push(ev);
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which == SDL_TOUCH_MOUSEID) {
                break;
            }
            ev.kind = Kind::Wheel;
            ev.pointer = platform::Input::kMouse;
            ev.position = {0.0f, e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY};
            queue_.Push(ev);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            ev.kind = e.type == SDL_FINGERDOWN ? Kind::PointerDown : e.type == SDL_FINGERUP ? Kind::PointerUp : Kind::PointerMove;
            ev.pointer = FingerId(static_cast<std::int64_t>(e.tfinger.fingerId), e.type == SDL_FINGERUP);
            ev.position = {e.tfinger.x * screen.x, e.tfinger.y * screen.y};
            queue_.Push(ev);
            break;
        case SDL_TEXTINPUT:
            ev.kind = Kind::Text;
            ev.text = e.text.text;
            queue_.Push(ev);
            break;
        case SDL_TEXTEDITING:
            ev.kind = Kind::Composition;
            ev.text = e.edit.text;
            queue_.Push(ev);
            break;
        default:
            break;
        }
    }
}

void App::FeedScript() {
    const double now = engine_->clock.Time();
    while (scriptNext_ < script_.events.size() &&
           scriptStart_ + script_.events[scriptNext_].time <= now + kEpsilon) {
        queue_.Push(script_.events[scriptNext_].event);
        ++scriptNext_;
    }
}

void App::RunFrame() {
    // 1. Clock.
    double dt = options_.dt.value_or(1.0 / 60.0);
    const bool windowed = renderer_ && !options_.headless;
    if (windowed && !options_.dt) {
        const std::uint64_t now = SDL_GetPerformanceCounter();
        if (lastCounter_ != 0) {
            dt = std::min(kMaxWindowDt, static_cast<double>(now - lastCounter_) /
                                            static_cast<double>(SDL_GetPerformanceFrequency()));
        }
        lastCounter_ = now;
    }
    engine_->clock.Advance(dt);

    // 2. Input: raw events, then the UI's, then the world's pointer-enter.
    engine_->input.BeginFrame();
    if (windowed) {
        engine_->screenSize = renderer_->DrawableSize();
        GatherWindowEvents();
    }
    FeedScript();
    queue_.Apply(engine_->input);
    ui_->Process();
    pointers_->Dispatch();
    if (windowed) {
        const bool editing = ui_->Focused() != nullptr;
        if (editing != textInputOn_) {
            textInputOn_ = editing;
            editing ? SDL_StartTextInput() : SDL_StopTextInput();
        }
    }

    // 3. Network.
    if (hooks_.pollNetwork) {
        hooks_.pollNetwork(*this);
    }

    // 4-8. Timers, components, ticks, tweens, routines, destroys and loads.
    engine_->StepLogic();

    // 9. Drawing.
    Draw();

    if (hooks_.afterFrame) {
        hooks_.afterFrame(*this);
    }
}

void App::Draw() {
    if (!renderer_) {
        return;
    }
    const double now = engine_->clock.Time();
    bool due = false;
    for (std::size_t i = 0; i < options_.screenshots.size(); ++i) {
        due = due || (!screenshotsTaken_[i] && options_.screenshots[i].at <= now + kEpsilon);
    }
    if (options_.headless && !due && !options_.renderHeadless) {
        return;
    }
    renderer_->Draw(*engine_);
    for (std::size_t i = 0; i < options_.screenshots.size(); ++i) {
        if (!screenshotsTaken_[i] && options_.screenshots[i].at <= now + kEpsilon) {
            screenshotsTaken_[i] = true;
            try {
                renderer_->SavePng(options_.screenshots[i].file);
            } catch (const platform::RenderError& e) {
                std::cerr << "tileback: " << e.what() << "\n";
                Quit(2);
            }
        }
    }
    renderer_->Present();
}

platform::Picture App::Screenshot() {
    if (!renderer_) {
        throw AppError(1, "no renderer in this run: a screenshot needs --screenshot or renderHeadless");
    }
    renderer_->Draw(*engine_);
    return renderer_->ReadPixels();
}

bool App::LimitReached() const {
    const auto& clock = engine_->clock;
    if (options_.frames && clock.FrameCount() >= *options_.frames) {
        return true;
    }
    if (options_.seconds && clock.Time() + kEpsilon >= *options_.seconds) {
        return true;
    }
    if (options_.headless && !options_.frames && !options_.seconds &&
        (!options_.screenshots.empty() || !script_.events.empty())) {
        const bool shotsDone = std::all_of(screenshotsTaken_.begin(), screenshotsTaken_.end(), [](bool b) { return b; });
        return shotsDone && scriptNext_ >= script_.events.size() && queue_.Empty();
    }
    return false;
}

int App::Run() {
    try {
        Start();
        if (options_.frames && *options_.frames == 0) {
            return 0;
        }
        while (!quit_) {
            RunFrame();
            if (LimitReached()) {
                break;
            }
        }
    } catch (const AppError& e) {
        std::cerr << "tileback: " << e.what() << "\n";
        return e.exitCode;
    } catch (const std::exception& e) {
        std::cerr << "tileback: stopped by an internal error: " << e.what() << "\n";
        return 1;
    }
    return quit_.value_or(0);
}

} // namespace tileback
