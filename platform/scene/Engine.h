// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/FrameClock.h"
#include "platform/core/Input.h"
#include "platform/core/LogicHold.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Services.h"
#include "platform/core/Trace.h"
#include "platform/rx/UpdateTicker.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"
#include "platform/tween/TweenManager.h"

#include <cstdint>
#include <string>

namespace platform {

// The services of one running game, owned together and handed to every
// component through its object: the clock, timers, random source, tweens,
// routines, per-frame ticks, input, trace, component types and scenes, and
// the game's own services (`services`), which the game puts there at
// start-up. There is no global instance, and nothing of one engine is seen
// from another; tests make as many as they like.
class Engine {
public:
    explicit Engine(std::uint64_t seed = 1, std::string dataDir = "scenes-data");
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // Screen size in pixels (the window's drawable size, or the headless size).
    Vec2 screenSize{540.0f, 960.0f};
    // Nothing of this engine is ever seen: no frame of it is drawn and no
    // trace of it written (a recorded round replayed to learn its score).
    // What only shows on the screen, and changes nothing else, may then be
    // left out.
    bool unseen = false;

    FrameClock clock;
    Scheduler scheduler{clock};
    Random random;
    tween::TweenManager tweens;
    RoutineRunner routines{clock};
    rx::UpdateTicker updateTicker;
    Input input;
    // Holds the logic still while a round is paused (the simulation's step
    // loop consults it).
    LogicHold hold;
    Trace trace{clock};
    ComponentRegistry registry;
    SceneLoader loader;
    // The game's services and the singletons' slots, one a type; they end
    // after the scenes, whose objects may use them to the last.
    Services services;
    // Declared last so that scene objects end before the services they use.
    SceneManager scenes{*this};

    // Frame phases 4 to 8 (timers, components, tweens, routines, destroys and
    // loads), after the clock has been advanced and input gathered.
    void StepLogic();
};

} // namespace platform
