// SPDX-License-Identifier: MIT
#pragma once

#include "board/BackgroundPatternStore.h"
#include "board/Pattern.h"
#include "platform/core/Disposable.h"
#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

#include <memory>
#include <vector>

namespace tileback {

class Board;
class Tile;

// The decorative board behind a scene's menus. When its scene loads it moves
// its object so that the 10 × 16 board of its Board sits centred behind the
// scene, and then plays the stored background patterns without end: every
// 0.7 s a new pattern starts and its 20 tiles light one by one, 0.1 s apart,
// each drawing a line toward the tile lit after it; after the 30th pattern the
// list starts over, 1.4 s later. Up to three patterns are drawn at once. It
// reacts to nothing; everything it runs ends with its object.
class BackgroundPatternTracer : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    // A tile effect the patterns are shown with.
    using EffectEmitter = void (Tile::*)();

    void Awake() override;

    // The board whose tiles are lit: on this object or under it, since it moves
    // with this object, and of the store's 10 × 16. Null in the scene: the
    // Board on this object.
    Board* board = nullptr;

    // Every tile, index = tile id = y × columns + x.
    std::vector<Tile*> tiles;
    // Index 0 the mark effect, 1 the hint effect: a pattern whose first tile
    // id is even is shown with the mark effect, an odd one with the hint.
    std::vector<EffectEmitter> tileEffectEmitters;
    // The stored patterns, shared with the store.
    BackgroundPatternStore::PatternList patterns;

    // Seconds between the starts of two patterns, and between two tiles of one.
    static constexpr double kPatternSpacing = 0.7;
    static constexpr double kTileSpacing = 0.1;
    // How far behind the scene's other world objects the board is drawn.
    static constexpr float kDepth = 10.0f;

private:
    // Plays one pattern: lights its tiles top to bottom, each drawing its line
    // toward the next once that one lights.
    void ShowPattern(const Pattern& pattern);

    // The subscription of one pattern being shown, and whether it has ended.
    struct Showing {
        platform::Disposable subscription;
        std::shared_ptr<bool> finished;
    };
    // The patterns being shown; finished ones are dropped as new ones start.
    std::vector<Showing> showings_;
};

} // namespace tileback
