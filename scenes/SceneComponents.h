// SPDX-License-Identifier: MIT
#pragma once

namespace platform {
class ComponentRegistry;
}

namespace tileback {

// Registers the component types of the scenes' menus, screens and ranking
// panel for scene data.
void RegisterSceneComponents(platform::ComponentRegistry& registry);

} // namespace tileback
