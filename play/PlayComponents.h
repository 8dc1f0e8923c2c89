// SPDX-License-Identifier: MIT
#pragma once

namespace platform {
class ComponentRegistry;
}

namespace tileback {

// Registers the component types of a game in scene "Main" (the controller,
// the tracer, the score, the countdown and their labels) for scene data.
void RegisterPlayComponents(platform::ComponentRegistry& registry);

// Registers every game component type a round in scene "Main" needs: the
// scene-shared store, the board, the effects and the game's own. With the
// engine's own (platform::Simulation registers them) that is all a round
// run without drawing or network needs.
void RegisterRoundComponents(platform::ComponentRegistry& registry);

} // namespace tileback
