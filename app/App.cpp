// SPDX-License-Identifier: MIT
#include "app/App.h"

#include "app/PngFile.h"

#include "play/GameController.h"
#include "play/TimeKeeper.h"
#include "replay/RoundRecorder.h"
#include "replay/RoundReplay.h"
#include "rules/GameSettings.h"
#include "store/Storage.h"

#include "platform/input/BoxCollider2D.h"
#include "platform/input/InputComponents.h"
#include "platform/visual/Camera.h"
#include "platform/visual/VisualComponents.h"
#include "platform/render/RenderError.h"
#include "platform/render/Renderer.h"
#include "platform/render/WorldPass.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiComponents.h"
#include "platform/render/UiPass.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>

namespace tileback {

namespace {
// A window's simulation steps by exactly this, whatever the display's rate.
constexpr double kWindowStep = 1.0 / 60.0;
// The most steps one frame catches up; a longer stall is let go, so that a
// slow machine cannot fall further behind with every frame.
constexpr int kMaxStepsPerFrame = 8;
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
    sim_ = std::make_unique<platform::Simulation>(
        options_.seed, scenesDir_,
        platform::Vec2{static_cast<float>(options_.width), static_cast<float>(options_.height)});
    engine_ = &sim_->GetEngine();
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
    // Where the run writes is checked now, not when it is first used.
    for (const ScreenshotRequest& shot : options_.screenshots) {
        if (auto fault = CheckOutputPath(shot.file)) {
            throw AppError(2, "--screenshot " + shot.file + ": " + *fault);
        }
    }
    if (options_.trace) {
        if (auto fault = engine_->trace.Open(*options_.trace)) {
            throw AppError(2, "--trace " + *options_.trace + ": cannot be written: " + *fault);
        }
    }
    screenshotsTaken_.assign(options_.screenshots.size(), false);
    if (!options_.headless || !options_.screenshots.empty() || options_.renderHeadless) {
        platform::RendererOptions ro;
        ro.headless = options_.headless;
        ro.width = options_.width;
        ro.height = options_.height;
        ro.assetDir = scenesDir_;
        ro.fontDirs = FindFontDirs(scenesDir_);
        ro.threads = options_.renderThreads.value_or(0);
        ro.checkChanges = options_.renderCheck;
        ro.vsync = options_.paceFrames;
        try {
            renderer_ = std::make_unique<platform::Renderer>(ro);
        } catch (const platform::RenderError& e) {
            throw AppError(1, e.what());
        }
        if (!options_.headless) {
            // Without a display SDL quietly falls back to drawing off screen:
            // a window nobody can see is a failure to open one.
            const std::string driver =
                SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
            if (driver == "offscreen" || driver == "dummy") {
                renderer_.reset();
                throw AppError(
                    1,
                    "cannot open a display (no X server or Wayland session: set DISPLAY, run under "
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
    engine_->scenes.onLoadError = [this](const std::string& message) {
        // One line for the first fault; a run that already failed says no more.
        if (Failed()) {
            return;
        }
        std::cerr << "tileback: " << message << "\n";
        Fail(2);
    };
}

// What the hooks hold (a round's recorder, a replay) may speak to the
// simulation as it ends, so the hooks go first.
App::~App() {
    hooks_ = AppHooks{};
}

void App::PlayScript(Script script) {
    // A tap of a name no scene has would only fail when it is due: say so now.
    std::set<std::string> known;
    for (const ScriptEvent& e : script.events) {
        if (e.tapName.empty()) {
            continue;
        }
        if (known.empty()) {
            known = engine_->loader.KnownObjectNames();
        }
        if (!known.contains(e.tapName)) {
            throw AppError(2, script.origin + ":" + std::to_string(e.line) + ": tap: no object \"" +
                                  e.tapName + "\" in the scenes of " + scenesDir_);
        }
    }
    script_ = std::move(script);
    scriptNext_ = 0;
    scriptStart_ = RunTime();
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

void App::Fail(int exitCode) {
    if (!quit_ || *quit_ == 0) {
        quit_ = exitCode;
    }
}

struct App::WatchRun {
    protocol::RoundRecord record;
    std::unique_ptr<platform::Simulation> sim;
    std::unique_ptr<RoundReplayer> replayer;
    std::uint32_t step = 0;
    bool ended = false;
    platform::Disposable endListener;
};

void App::Watch(const protocol::RoundRecord& record) {
    auto run = std::make_unique<WatchRun>();
    run->record = record;
    run->sim = std::make_unique<platform::Simulation>(record.seed, scenesDir_, engine_->screenSize);
    platform::Engine& watched = run->sim->GetEngine();
    if (hooks_.registerComponents) {
        hooks_.registerComponents(watched);
    }
    RoundReplayer::PrepareRound(watched, run->record);
    try {
        watched.scenes.LoadSceneNow("Main");
    } catch (const platform::SceneDataError& e) {
        std::cerr << "tileback: the round cannot be watched: " << e.what() << "\n";
        return;
    }
    if (TimeKeeper* keeper = watched.scenes.FindObjectOfType<TimeKeeper>()) {
        keeper->timeLimit = run->record.timeLimit;
    }
    // What follows the round there (its result screen) is not shown.
    watched.scenes.onLoadError = [](const std::string&) {};
    JudgeOnRecordGrid(*run->sim);
    run->replayer = std::make_unique<RoundReplayer>(*run->sim, run->record);
    WatchRun* raw = run.get();
    if (auto* controller = watched.scenes.FindObjectOfType<GameController>()) {
        run->endListener = controller->RoundEnded.Add([raw] { raw->ended = true; });
    }
    engine_->trace.Write("watch", {{"seed", record.seed}, {"claimed", record.claimedScore}});
    watch_ = std::move(run);
}

void App::StepWatch(double dt) {
    WatchRun& run = *watch_;
    platform::Simulation::StepHooks hooks;
    hooks.gatherInput = [&] { run.replayer->Feed(++run.step); };
    run.sim->Step(dt, hooks);
    platform::Engine& watched = run.sim->GetEngine();
    const platform::Scene* scene = watched.scenes.Current();
    const bool left = !scene || scene->Name() != "Main" || watched.input.KeyPressed("Escape");
    if (run.ended || left || run.replayer->Done(run.step)) {
        engine_->trace.Write("watched",
                             {{"score", StoredInt(watched, GameSettings::kScoreKey, -1)},
                              {"ended", run.ended}});
        watch_.reset();
    }
}

platform::Engine& App::ShownEngine() {
    return watch_ ? watch_->sim->GetEngine() : *engine_;
}

void App::GatherWindowEvents() {
    platform::InputQueue gathered;
    const auto requests = sdlInput_.Poll(gathered, renderer_->PixelRatio(), engine_->screenSize);
    for (std::size_t i = 0; i < gathered.Size(); ++i) {
        platform::InputEvent& e = gathered.At(i);
        const bool pointer = e.kind == platform::InputEvent::Kind::PointerDown ||
                             e.kind == platform::InputEvent::Kind::PointerMove ||
                             e.kind == platform::InputEvent::Kind::PointerUp;
        const bool focus = e.kind == platform::InputEvent::Kind::FocusLost ||
                           e.kind == platform::InputEvent::Kind::FocusGained;
        // The keys that play (the board's cursor) make pointers of their own.
        const bool playKey = (e.kind == platform::InputEvent::Kind::KeyDown ||
                              e.kind == platform::InputEvent::Kind::KeyUp) &&
                             e.text != "Escape";
        // A replay plays its own pointers and pauses: the window's would change its round.
        if ((pointer || focus || playKey) && (options_.replay || watch_)) {
            continue;
        }
        if (watch_) {
            watch_->sim->Push(std::move(e));
        } else {
            sim_->Push(std::move(e));
        }
    }
    if (requests.toggleFullscreen) {
        renderer_->ToggleFullscreen();
    }
    if (requests.quit) {
        Quit(0);
    }
}

double App::RunTime() const {
    return engine_->clock.Time() + engine_->hold.HeldSeconds();
}

void App::FeedScript() {
    const double now = RunTime();
    while (scriptNext_ < script_.events.size() &&
           scriptStart_ + script_.events[scriptNext_].time <= now + kEpsilon) {
        const ScriptEvent& e = script_.events[scriptNext_];
        ++scriptNext_;
        if (e.tapName.empty()) {
            sim_->Push(e.event);
            continue;
        }
        platform::InputEvent press;
        press.pointer = platform::Input::kMouse;
        press.position = TapPoint(e);
        press.kind = platform::InputEvent::Kind::PointerDown;
        sim_->Push(press);
        // The queue holds the release back to the next frame, so the press is seen.
        press.kind = platform::InputEvent::Kind::PointerUp;
        sim_->Push(press);
    }
}

platform::Vec2 App::TapPoint(const ScriptEvent& e) {
    auto fault = [&](const std::string& what) {
        return AppError(2, script_.origin + ":" + std::to_string(e.line) + ": tap: " + what);
    };
    platform::GameObject* object = engine_->scenes.Find(e.tapName);
    if (!object || !object->ActiveInHierarchy()) {
        throw fault("no active object \"" + e.tapName + "\" at " +
                    std::to_string(RunTime()) + " s");
    }
    if (auto* rect = object->GetComponent<platform::RectTransform>();
        rect && platform::CanvasOf(*object)) {
        platform::LayoutCanvases(*engine_);
        const auto c = rect->ScreenCorners();
        return {(c[0].x + c[1].x + c[2].x + c[3].x) * 0.25f,
                (c[0].y + c[1].y + c[2].y + c[3].y) * 0.25f};
    }
    if (auto* box = object->GetComponent<platform::BoxCollider2D>()) {
        if (platform::Camera* camera = platform::MainCamera(*engine_)) {
            const platform::Vec3 centre =
                object->transform.TransformPoint({box->offset.x, box->offset.y, 0.0f});
            return camera->WorldToScreen(centre, engine_->screenSize);
        }
        throw fault("\"" + e.tapName + "\" is in the world, but the scene has no camera");
    }
    throw fault("\"" + e.tapName + "\" has neither a UI rectangle nor a hit area");
}

void App::RunFrame() {
    // 1. Clock. Headless runs take one step of --dt (1/60 s unless set) a
    // frame; a window or a page runs as many steps of exactly 1/60 s as the
    // wall time since the last frame holds (a display at 120 Hz draws twice
    // a step), so that a round played there replays step for step.
    const bool windowed = renderer_ && !options_.headless;
    double dt = options_.dt.value_or(kWindowStep);
    int steps = 1;
    if (windowed && !options_.dt) {
        const std::uint64_t now = SDL_GetPerformanceCounter();
        if (lastCounter_ == 0) {
            owed_ = kWindowStep;
        } else {
            owed_ += static_cast<double>(now - lastCounter_) /
                     static_cast<double>(SDL_GetPerformanceFrequency());
        }
        lastCounter_ = now;
        steps = std::max(0, std::min(kMaxStepsPerFrame, static_cast<int>(owed_ / kWindowStep + 1e-9)));
        if (stepAtNextFrame_ && steps == 0) {
            steps = 1;
        }
        // A step run early is owed back by the frames after (never more than one).
        owed_ = steps == kMaxStepsPerFrame ? 0.0
                                           : std::max(-kWindowStep, owed_ - steps * kWindowStep);
    }
    stepAtNextFrame_ = false;
    // The window's events go to the next step, however many steps run now.
    if (windowed) {
        engine_->screenSize = renderer_->DrawableSize();
        GatherWindowEvents();
    }
    // 2-8. Each step: input (the window's events, the script's, then the
    // UI's and the world's pointer-enter), the network, the engine's logic.
    platform::Simulation::StepHooks step;
    step.gatherInput = [&] {
        FeedScript();
        if (hooks_.gatherInput) {
            hooks_.gatherInput(*this);
        }
    };
    if (hooks_.pollNetwork) {
        step.beforeLogic = [&] { hooks_.pollNetwork(*this); };
    }
    for (int i = 0; i < steps && !quit_; ++i) {
        if (watch_) {
            StepWatch(dt);
        } else {
            sim_->Step(dt, step);
        }
    }
    if (windowed) {
        sdlInput_.SetTextInput(sim_->Ui().Focused() != nullptr);
    }

    // 9. Drawing.
    Draw();

    if (hooks_.afterFrame) {
        hooks_.afterFrame(*this);
    }
    ReportTraceFailure();
}

void App::ReportTraceFailure() {
    if (traceReported_ || !engine_->trace.Failure()) {
        return;
    }
    traceReported_ = true;
    if (Failed()) {
        return;
    }
    std::cerr << "tileback: --trace " << *engine_->trace.Failure() << "\n";
    Fail(1);
}

void App::Draw() {
    if (!renderer_) {
        return;
    }
    const double now = RunTime();
    bool due = false;
    for (std::size_t i = 0; i < options_.screenshots.size(); ++i) {
        due = due || (!screenshotsTaken_[i] && options_.screenshots[i].at <= now + kEpsilon);
    }
    if (options_.headless && !due && !options_.renderHeadless) {
        return;
    }
    renderer_->Draw(ShownEngine());
    for (std::size_t i = 0; i < options_.screenshots.size(); ++i) {
        if (!screenshotsTaken_[i] && options_.screenshots[i].at <= now + kEpsilon) {
            screenshotsTaken_[i] = true;
            const std::string& file = options_.screenshots[i].file;
            if (auto fault = SavePngFile(renderer_->ReadPixels(), file); fault && !Failed()) {
                std::cerr << "tileback: --screenshot " << file << ": cannot be written: " << *fault
                          << "\n";
                Fail(1);
            }
        }
    }
    renderer_->Present();
}

platform::Picture App::Screenshot() {
    if (!renderer_) {
        throw AppError(
            1, "no renderer in this run: a screenshot needs --screenshot or renderHeadless");
    }
    platform::Picture picture;
    renderer_->Draw(ShownEngine(), picture);
    return picture;
}

bool App::LimitReached() const {
    const auto& clock = engine_->clock;
    const auto frames = clock.FrameCount() + static_cast<std::int64_t>(engine_->hold.HeldSteps());
    if (options_.frames && frames >= *options_.frames) {
        return true;
    }
    if (options_.seconds && RunTime() + kEpsilon >= *options_.seconds) {
        return true;
    }
    if (options_.headless && !options_.frames && !options_.seconds &&
        (!options_.screenshots.empty() || !script_.events.empty())) {
        const bool shotsDone = std::all_of(screenshotsTaken_.begin(), screenshotsTaken_.end(),
                                           [](bool b) { return b; });
        return shotsDone && scriptNext_ >= script_.events.size() && sim_->Queue().Empty();
    }
    return false;
}

int App::Run() {
    for (;;) {
        if (const std::optional<int> code = Step()) {
            return *code;
        }
    }
}

std::optional<int> App::Step() {
    try {
        if (!stepped_) {
            stepped_ = true;
            Start();
        }
        // --frames 0 loads the first scene and stops.
        const bool noFrames = options_.frames && *options_.frames == 0;
        if (!noFrames && !quit_) {
            RunFrame();
            if (!quit_ && !LimitReached()) {
                return std::nullopt;
            }
        }
    } catch (const AppError& e) {
        std::cerr << "tileback: " << e.what() << "\n";
        return e.exitCode;
    } catch (const std::exception& e) {
        std::cerr << "tileback: stopped by an internal error: " << e.what() << "\n";
        return 1;
    }
    // The trace's last lines are on disk only once its close succeeds.
    engine_->trace.Close();
    ReportTraceFailure();
    return quit_.value_or(0);
}

} // namespace tileback
