// SPDX-License-Identifier: MIT
#include "platform/sim/Simulation.h"

#include "platform/input/InputComponents.h"
#include "platform/input/PendingInput.h"
#include "platform/ui/UiComponents.h"
#include "platform/visual/Camera.h"
#include "platform/visual/VisualComponents.h"

#include <optional>
#include <utility>

namespace platform {

Simulation::Simulation(std::uint64_t seed, std::string scenesDir, Vec2 screenSize)
    : engine_(std::make_unique<Engine>(seed, std::move(scenesDir))) {
    engine_->screenSize = screenSize;
    RegisterInputComponents(engine_->registry);
    RegisterUiComponents(engine_->registry);
    RegisterVisualComponents(engine_->registry);
    ui_ = std::make_unique<UiEventSystem>(*engine_);
    pointers_ = std::make_unique<PointerDispatch>(*engine_);
    pointers_->SetScreenToWorld([this](Vec2 pixel) -> std::optional<Vec2> {
        if (Camera* camera = MainCamera(*engine_)) {
            return camera->ScreenToWorld(pixel, engine_->screenSize);
        }
        return std::nullopt;
    });
    // A pointer the UI holds (pressed on a button) touches no world object.
    pointers_->SetBlocked([this](const Input::Pointer& p) { return ui_->Holds(p.id); });
}

// The scene objects end before the UI and the dispatch that point at them.
Simulation::~Simulation() {
    pointers_.reset();
    ui_.reset();
    engine_.reset();
}

void Simulation::Step(double dt, const StepHooks& hooks) {
    ++steps_;
    // A held step leaves the game clock where it stands: nothing that counts
    // game time sees it.
    const bool held = engine_->hold.Held();
    if (held) {
        engine_->hold.BeginHeldStep(dt);
    } else {
        engine_->clock.Advance(dt);
    }
    engine_->input.BeginFrame();
    if (hooks.gatherInput) {
        hooks.gatherInput();
    }
    // What the game made on the player's behalf in the last step follows
    // the player's own events.
    if (auto* pending = engine_->services.Find<PendingInput>(); pending && !pending->Empty()) {
        for (InputEvent& e : pending->Take()) {
            queue_.Push(std::move(e));
        }
    }
    arrived_.clear();
    for (std::size_t i = seen_; i < queue_.Size(); ++i) {
        InputEvent& e = queue_.At(i);
        if (refine_) {
            refine_(e);
        }
        if (observer_) {
            arrived_.push_back(e);
        }
    }
    queue_.Apply(engine_->input);
    seen_ = queue_.Size();
    if (held) {
        engine_->hold.RunHolder(dt);
        if (observer_) {
            observer_(steps_, arrived_);
        }
        if (hooks.beforeLogic) {
            hooks.beforeLogic();
        }
        if (afterStep_) {
            afterStep_();
        }
        return;
    }
    ui_->Process();
    if (observer_) {
        observer_(steps_, arrived_);
    }
    pointers_->Dispatch();
    if (hooks.beforeLogic) {
        hooks.beforeLogic();
    }
    engine_->StepLogic();
    if (afterStep_) {
        afterStep_();
    }
}

} // namespace platform
