// SPDX-License-Identifier: MIT
#include "board/BoardComponents.h"

#include "board/BackgroundPatternStore.h"
#include "board/BackgroundPatternTracer.h"
#include "board/Board.h"
#include "board/Tile.h"

namespace tileback {

// Each component type registers itself through its own static Register; a type left out here would
// not reach the registry through this function.
void RegisterBoardComponents(platform::ComponentRegistry& registry) {
    Tile::Register(registry);
    Board::Register(registry);
    BackgroundPatternStore::Register(registry);
    BackgroundPatternTracer::Register(registry);
}

} // namespace tileback
