#pragma once

#include "platform/scene/ComponentRegistry.h"

namespace tileback {

// Registers every component type of the game with the scene loader.
void RegisterGameComponents(platform::ComponentRegistry& registry);

} // namespace tileback
