// SPDX-License-Identifier: MIT
#include "platform/scene/Engine.h"

namespace platform {

// Runs one frame of game logic in a fixed order: timers, components, ticks, tweens, routines, then
// the scenes' end-of-frame work.
Engine::Engine(std::uint64_t seed, std::string dataDir)
    : random(seed), loader(*this, std::move(dataDir)) {}

Engine::~Engine() = default;

void Engine::StepLogic() {
    scheduler.Tick();
    scenes.UpdateComponents();
    updateTicker.Tick(clock.FrameCount());
    tweens.Update(clock.DeltaTime());
    routines.Step();
    scenes.FinishFrame();
}

} // namespace platform
