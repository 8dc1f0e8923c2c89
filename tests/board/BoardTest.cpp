// SPDX-License-Identifier: MIT
#include "board/Board.h"

#include "board/BoardComponents.h"
#include "board/Tile.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace tileback {
namespace {

using platform::Vec3;

// Checks where a Board puts its tiles, that it lays them out once and that it throws for settings
// it cannot build. MakeBoard returns a board whose object is still inactive; a test then activates
// it or asks for Tiles() straight away, and both ways must lead to a finished layout. Positions
// are compared relative to the board, x and y with a small tolerance and z exactly.
void ExpectAt(const Tile* tile, float x, float y) {
    const Vec3 p = tile->GetTransform().localPosition;
    EXPECT_NEAR(p.x, x, 1e-5f) << tile->Object().Name();
    EXPECT_NEAR(p.y, y, 1e-5f) << tile->Object().Name();
    EXPECT_EQ(p.z, 0.0f);
}

// An engine that knows the board's types, and a board object carrying a
// template of one bare tile (or of an object without one).
struct BoardFixture : ::testing::Test {
    platform::Engine engine;

    BoardFixture() { RegisterBoardComponents(engine.registry); }

    Board& MakeBoard(int columns, int rows, bool rowsDown, bool centred, bool withTile = true) {
        auto& object = engine.scenes.CreateObject("Board");
        // Kept inactive while the fields are filled in, so the board is not activated with half
        // its settings; the caller decides when that happens.
        object.SetActive(false);
        auto* board = object.AddComponent<Board>();
        nlohmann::json node = {{"name", "Tile"}};
        // Without this the template is an object with only a name, which the last test expects the
        // board to refuse.
        if (withTile) {
            node["components"] = {{{"type", "Tile"}}};
        }
        board->tile = {std::make_shared<const nlohmann::json>(node), "test:Tile"};
        board->columns = columns;
        board->rows = rows;
        board->rowsDown = rowsDown;
        board->centred = centred;
        return *board;
    }
};

TEST_F(BoardFixture, TheGameBoardIsCentredWithRowZeroOnTop) {
    Board& board = MakeBoard(4, 5, true, true);
    board.Object().SetActive(true);
    const auto& tiles = board.Tiles();
    ASSERT_EQ(tiles.size(), 20u);
    EXPECT_EQ(tiles[0]->Object().Name(), "Tile 0");
    EXPECT_EQ(tiles[19]->Object().Name(), "Tile 19");
    // With tiles 1.7 apart, four columns centred on 0 start at -1.5 * 1.7 = -2.55 and five rows at
    // 2 * 1.7 = 3.4. Tile 4 begins the second row, one step lower at 1.7.
    ExpectAt(tiles[0], -2.55f, 3.4f);
    ExpectAt(tiles[3], 2.55f, 3.4f);
    ExpectAt(tiles[4], -2.55f, 1.7f);
    ExpectAt(tiles[19], 2.55f, -3.4f);
    EXPECT_EQ(&tiles[7]->Object(), engine.scenes.Find("Tile 7"));
}

TEST_F(BoardFixture, TheBackgroundBoardStartsAtItsOriginWithRowZeroAtTheBottom) {
    Board& board = MakeBoard(10, 16, false, false);
    // Asked for while the object is still inactive: the layout must not wait for activation.
    const auto& tiles = board.Tiles();
    ASSERT_EQ(tiles.size(), 160u);
    ExpectAt(tiles[0], 0, 0);
    ExpectAt(tiles[9], 1.7f * 9, 0);
    ExpectAt(tiles[10], 0, 1.7f);
    ExpectAt(tiles[159], 1.7f * 9, 1.7f * 15);
    // Laid out once: asking again gives the same tiles.
    board.Object().SetActive(true);
    EXPECT_EQ(board.Tiles(), tiles);
    // A second layout on activation would have added another 160 children.
    EXPECT_EQ(board.Object().Children().size(), 160u);
}

TEST_F(BoardFixture, ABoardThatCannotBeBuiltSaysWhy) {
    EXPECT_THROW(MakeBoard(4, 5, true, true, false).Tiles(), platform::SceneDataError);
    EXPECT_THROW(MakeBoard(0, 5, true, true).Tiles(), platform::SceneDataError);
    // The product is 10,000,000,000, beyond a 32-bit int, so the size has to be refused before any
    // tile is made.
    EXPECT_THROW(MakeBoard(100000, 100000, true, true).Tiles(), platform::SceneDataError);
}

} // namespace
} // namespace tileback
