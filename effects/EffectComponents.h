// SPDX-License-Identifier: MIT
#pragma once

namespace platform {
class ComponentRegistry;
}

namespace tileback {

// Registers the component types of the fades, the screen effects (the ready,
// go and time-up texts) and the touch bursts for scene data.
void RegisterEffectComponents(platform::ComponentRegistry& registry);

} // namespace tileback
