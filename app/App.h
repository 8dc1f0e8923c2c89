// SPDX-License-Identifier: MIT
#pragma once

#include "app/AppHooks.h"
#include "app/Options.h"
#include "app/Script.h"
#include "platform/devices/SdlInput.h"
#include "platform/render/Picture.h"
#include "platform/scene/Engine.h"
#include "platform/sim/Simulation.h"
#include "protocol/RoundRecord.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace platform {
class Renderer;
}

namespace tileback {

// The App cannot start or go on: the message is one line for stderr, the code
// the process's exit status (2 for bad input: scene data, scripts, paths;
// 1 for a failure of the environment: a missing display or font, a write
// that fails).
struct AppError : std::runtime_error {
    AppError(int code, const std::string& message) : std::runtime_error(message), exitCode(code) {}
    int exitCode;
};

// One running game: the simulation (the Engine, the UI event system and the
// world pointer dispatch) and the renderer (none when a headless run draws
// nothing), driven one frame at a time by RunFrame() in the order of the
// frame loop: the simulation's step, with the window's events and the
// script's events due now as its input and the network poll before its
// logic; then drawing. Tests make one in-process with a script; main()
// makes one from the command line.
class App {
public:
    // Sets everything up but loads no scene yet; throws AppError.
    App(Options options, AppHooks hooks = {});
    App(const App&) = delete;
    App& operator=(const App&) = delete;
    ~App();

    platform::Engine& GetEngine() { return *engine_; }
    platform::Simulation& GetSimulation() { return *sim_; }
    const Options& GetOptions() const { return options_; }
    // The renderer, or null when this run draws nothing.
    platform::Renderer* GetRenderer() { return renderer_.get(); }
    platform::UiEventSystem& Ui() { return sim_->Ui(); }
    platform::PointerDispatch& Pointers() { return sim_->Pointers(); }
    const std::string& ScenesDir() const { return scenesDir_; }

    // Plays a script from the current game time on (replacing any other).
    void PlayScript(Script script);
    // Queues one input event for the next frame, as the window would.
    void Push(platform::InputEvent event) { sim_->Push(std::move(event)); }

    // Runs the beforeFirstScene hook and loads the first scene; throws AppError.
    void Start();
    // One frame. Start() must have run.
    void RunFrame();
    // Runs frames until a limit is reached or Quit(); returns the exit code.
    // Headless runs without --seconds or --frames end once their screenshots
    // are taken and their script has played, if they have either.
    int Run();
    // One step of Run(), for a caller that drives the frames itself (a
    // browser): the first call starts the run; each call runs one frame.
    // Returns the exit code once the run is over, and nothing while it goes on.
    std::optional<int> Step();
    // Makes the next frame run at least one step, however little wall time
    // has passed (what the page hands over must reach the game before what
    // it sends next); the step is taken from the time the frames after owe.
    void StepAtNextFrame() { stepAtNextFrame_ = true; }
    // Ends Run() after the current frame with that exit code.
    void Quit(int exitCode = 0);
    bool QuitRequested() const { return quit_.has_value(); }

    // Draws the current state and reads it back (needs a renderer).
    platform::Picture Screenshot();

    // Plays `record` back, drawn in place of the game, until its round ends
    // or the back key leaves it; the game stands still meanwhile (its clock,
    // timers and requests wait) and is shown again as it was. The replay is
    // a world of its own: nothing of it touches the game's.
    void Watch(const protocol::RoundRecord& record);
    bool Watching() const { return watch_ != nullptr; }
    // The engine drawn now: the replay's while watching, else the game's.
    platform::Engine& ShownEngine();

private:
    // The run's time: game time, and the time the game stood paused.
    double RunTime() const;
    void GatherWindowEvents();
    void FeedScript();
    // Where a due "tap NAME" presses; throws AppError when NAME cannot be tapped now.
    platform::Vec2 TapPoint(const ScriptEvent& e);
    void Draw();
    bool LimitReached() const;
    // Ends Run() after the current frame with a failure's exit code, which
    // replaces a normal end already asked for.
    void Fail(int exitCode);
    // Whether the run is ending on a failure already reported.
    bool Failed() const { return quit_ && *quit_ != 0; }
    // Prints the trace's first write failure, once, and ends the run with exit code 1.
    void ReportTraceFailure();

    Options options_;
    AppHooks hooks_;
    std::string scenesDir_;
    struct WatchRun;
    // Steps the replay being watched by one step, and ends it when its round
    // has ended or was left.
    void StepWatch(double dt);
    std::unique_ptr<platform::Simulation> sim_;
    // The simulation's engine.
    platform::Engine* engine_ = nullptr;
    std::unique_ptr<platform::Renderer> renderer_;
    std::unique_ptr<WatchRun> watch_;
    Script script_;
    std::size_t scriptNext_ = 0;
    double scriptStart_ = 0.0;
    std::vector<bool> screenshotsTaken_;
    platform::SdlInput sdlInput_;
    std::optional<int> quit_;
    bool started_ = false;
    bool stepped_ = false;
    bool traceReported_ = false;
    std::uint64_t lastCounter_ = 0;
    // Wall time not yet stepped (a window's frames).
    double owed_ = 0.0;
    bool stepAtNextFrame_ = false;
};

} // namespace tileback
