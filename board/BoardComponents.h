#pragma once

namespace platform {
class ComponentRegistry;
}

namespace tileback {

// Registers the board's component types (Tile, Board) for scene data.
void RegisterBoardComponents(platform::ComponentRegistry& registry);

} // namespace tileback
