// SPDX-License-Identifier: MIT
#pragma once

// Runs an engine's logic frame by frame on a fixed step, as a headless App
// would, for tests that need no window or input.

#include "platform/scene/Engine.h"

namespace platform::testing {

inline constexpr double kStep = 1.0 / 60;

// One frame of `dt` seconds.
inline void RunFrame(Engine& engine, double dt = kStep) {
    engine.clock.Advance(dt);
    engine.StepLogic();
}

// As many whole frames as fit in `seconds`, rounded to the nearest frame.
inline void RunSeconds(Engine& engine, double seconds) {
    const int frames = static_cast<int>(seconds / kStep + 0.5);
    for (int i = 0; i < frames; ++i) {
        RunFrame(engine);
    }
}

} // namespace platform::testing
