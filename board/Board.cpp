// SPDX-License-Identifier: MIT
#include "board/Board.h"

#include "board/Tile.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

#include <algorithm>
#include <string>

namespace tileback {

void Board::Register(platform::ComponentRegistry& registry) {
    registry.Register<Board>("Board")
        .Field("tile", &Board::tile)
        .Field("columns", &Board::columns)
        .Field("rows", &Board::rows)
        .Field("pitch", &Board::pitch)
        .Field("rowsDown", &Board::rowsDown)
        .Field("centred", &Board::centred)
        .MakesNames([](const nlohmann::json& node) {
            // As LayOut names its copies: "Tile 0" and on, columns × rows of them.
            auto number = [&node](const char* key, long long fallback) {
                // A missing or non-integer value falls back to the field's default, and a negative
                // one becomes 0, which yields no names.
                auto it = node.find(key);
                return it != node.end() && it->is_number_integer()
                           ? std::clamp(it->get<long long>(), 0LL, 1LL * kMaxTiles)
                           : fallback;
            };
            // Each factor is at most 4096 after clamping, so the product cannot overflow before it
            // is capped; 10 columns and 16 rows give "Tile 0" to "Tile 159".
            const int count = static_cast<int>(
                std::min(number("columns", 4) * number("rows", 5), 1LL * kMaxTiles));
            std::vector<std::string> names;
            for (int i = 0; i < count; ++i) {
                names.push_back("Tile " + std::to_string(i));
            }
            return names;
        });
}

void Board::Awake() {
    LayOut();
}

const std::vector<Tile*>& Board::Tiles() {
    LayOut();
    return tiles_;
}

void Board::LayOut() {
    if (laidOut_) {
        return;
    }
    // Set before any work, so a call made during the layout, or after it threw, returns at once
    // instead of making a second set of copies.
    laidOut_ = true;
    const std::string where = Object().Path() + ": Board: ";
    if (!tile.IsSet()) {
        throw platform::SceneDataError(where + "needs a tile template");
    }
    // Dividing avoids overflow in columns * rows, and rows is known to be at least 1 by then. With
    // 5 rows the limit is 4096 / 5 = 819 columns.
    if (columns < 1 || rows < 1 || columns > kMaxTiles / rows) {
        throw platform::SceneDataError(where +
                                       "columns and rows must be at least 1, with at most " +
                                       std::to_string(kMaxTiles) + " tiles");
    }
    // Four columns at pitch 1.7 start at -2.55 and end at 2.55.
    const float x0 = centred ? -0.5f * pitch * static_cast<float>(columns - 1) : 0.0f;
    const float y0 =
        centred ? (rowsDown ? 0.5f : -0.5f) * pitch * static_cast<float>(rows - 1) : 0.0f;
    // The sign must agree with y0: five centred rows going down run from 3.4 to -3.4, going up
    // from -3.4 to 3.4.
    const float dy = rowsDown ? -pitch : pitch;
    platform::Engine& engine = GetEngine();
    tiles_.clear();
    tiles_.reserve(static_cast<std::size_t>(TileCount()));
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            platform::GameObject& copy = engine.scenes.Instantiate(tile, &Object());
            copy.SetName("Tile " + std::to_string(y * columns + x));
            copy.transform.localPosition = {x0 + pitch * static_cast<float>(x),
                                            y0 + dy * static_cast<float>(y), 0.0f};
            Tile* t = copy.GetComponent<Tile>();
            if (!t) {
                throw platform::SceneDataError(where + "the tile template " + tile.origin +
                                               " has no Tile");
            }
            // Appending row by row makes the index equal y * columns + x, which
            // BackgroundPatternTracer relies on when it looks up tiles by pattern id.
            tiles_.push_back(t);
        }
    }
}

} // namespace tileback
