// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Template.h"

#include <vector>

namespace tileback {

class Tile;

// Lays out a board of tiles: `columns` × `rows` copies of the `tile`
// template, children of its own object, `pitch` scene units apart, named
// "Tile 0", "Tile 1", ... in tile-id order (row by row from row 0, column 0
// first). The game's board and the background boards are both one of these;
// the tracers take their tiles from it. The copies are made once, when the
// board wakes or is first asked for its tiles, whichever comes first.
class Board : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    // Must carry a Tile.
    platform::Template tile;
    int columns = 4;
    int rows = 5;
    float pitch = 1.7f;
    // Row 0 at the top and rows going down (the game's board, numbered from
    // the top left); otherwise row 0 at the bottom and rows going up.
    bool rowsDown = true;
    // The grid's centre on the object's origin; otherwise tile 0 there.
    bool centred = true;

    // The most tiles a board may have; scene data asking for more is refused.
    static constexpr int kMaxTiles = 4096;

    void Awake() override;

    // Every tile, index = tile id.
    const std::vector<Tile*>& Tiles();
    int TileCount() const { return columns * rows; }

private:
    void LayOut();

    std::vector<Tile*> tiles_;
    bool laidOut_ = false;
};

} // namespace tileback
