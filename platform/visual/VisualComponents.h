// SPDX-License-Identifier: MIT
#pragma once

namespace platform {

class ComponentRegistry;

// Registers the world drawing components (Camera, SpriteRenderer, LineRenderer) for scene data.
void RegisterVisualComponents(ComponentRegistry& registry);

} // namespace platform
