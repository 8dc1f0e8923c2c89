// SPDX-License-Identifier: MIT
#pragma once

namespace platform {

class ComponentRegistry;

// Registers the input components (BoxCollider2D) for scene data.
void RegisterInputComponents(ComponentRegistry& registry);

} // namespace platform
