// SPDX-License-Identifier: MIT
#pragma once

namespace platform {
class ComponentRegistry;
}

namespace tileback {

// Registers the board's component types (Tile, Board, the background
// pattern store and tracer) for scene data.
void RegisterBoardComponents(platform::ComponentRegistry& registry);

} // namespace tileback
