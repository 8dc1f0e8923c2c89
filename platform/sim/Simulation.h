// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"
#include "platform/input/InputEvent.h"
#include "platform/input/InputQueue.h"
#include "platform/input/PointerDispatch.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UiEventSystem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A world that runs without a window: the Engine, the UI event system and
// the world's pointer dispatch that input reaches, stepped in the order of
// the frame loop: the clock; input (the events queued for this step, those
// the game made in the last one through PendingInput, then
// the UI's events, then pointer-enter on world hit areas); the engine's
// logic (timers, components, tweens, routines, destroys and loads). While
// the engine's LogicHold holds, a step gathers and applies input and runs
// the holder instead of the clock, the UI, the world and the logic. The
// game's App drives one and draws it; a headless run, a test or a replay
// drives one alone, with no drawing, fonts or network linked.
class Simulation {
public:
    // Knows the engine's own components (colliders, the UI kit, cameras,
    // sprites and lines); loads no scene yet.
    Simulation(std::uint64_t seed, std::string scenesDir, Vec2 screenSize);
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;
    ~Simulation();

    Engine& GetEngine() { return *engine_; }
    UiEventSystem& Ui() { return *ui_; }
    PointerDispatch& Pointers() { return *pointers_; }

    // The input waiting for the next step, in the order it happened.
    InputQueue& Queue() { return queue_; }
    const InputQueue& Queue() const { return queue_; }
    // Queues one input event for the next step.
    void Push(InputEvent event) { queue_.Push(std::move(event)); }

    // What a caller adds to a step, at its place in the order.
    struct StepHooks {
        // After the clock, before the queued input is applied: events
        // gathered now (a window's, a script's) go into this step.
        std::function<void()> gatherInput;
        // After the input, before the logic (a network poll).
        std::function<void()> beforeLogic;
    };
    // One step of `dt` seconds.
    void Step(double dt, const StepHooks& hooks = {});
    // The steps run so far; the first step is step 1.
    std::uint64_t Steps() const { return steps_; }

    // Sees each event once, in the step it first comes to (pushed before or
    // during it), before it reaches the Input, and may refine it (give a
    // pointer event the scene point it is judged at).
    void SetRefineInput(std::function<void(InputEvent&)> refine) { refine_ = std::move(refine); }
    // Hears, in each step, the events that first came to it (as refined),
    // once the UI has taken its share of them: a recorder of rounds.
    using InputObserver = std::function<void(std::uint64_t step, const std::vector<InputEvent>&)>;
    void SetInputObserver(InputObserver observer) { observer_ = std::move(observer); }
    // Called at the end of every step, after the engine's logic.
    void SetAfterStep(std::function<void()> after) { afterStep_ = std::move(after); }

private:
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<UiEventSystem> ui_;
    std::unique_ptr<PointerDispatch> pointers_;
    InputQueue queue_;
    std::uint64_t steps_ = 0;
    // How many of the queue's events earlier steps have seen (and left waiting).
    std::size_t seen_ = 0;
    std::vector<InputEvent> arrived_;
    std::function<void(InputEvent&)> refine_;
    InputObserver observer_;
    std::function<void()> afterStep_;
};

} // namespace platform
