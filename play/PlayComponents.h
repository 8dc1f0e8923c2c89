#pragma once

namespace platform {
class ComponentRegistry;
}

namespace tileback {

// Registers the component types of a game in scene "Main" (the controller,
// the tracer, the score, the countdown and their labels) for scene data.
void RegisterPlayComponents(platform::ComponentRegistry& registry);

} // namespace tileback
