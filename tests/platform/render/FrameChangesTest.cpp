// SPDX-License-Identifier: MIT
#include "platform/render/FrameChanges.h"
#include "platform/render/DamageGrid.h"
#include "platform/render/DrawList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace platform {

void PrintTo(const PixelRect& r, std::ostream* os) {
    *os << r.x0 << "," << r.y0 << "-" << r.x1 << "," << r.y1;
}

namespace {

// Frames of 320 × 256 pixels made of axis-aligned squares, each inside one
// cell of the damage grid (with room for the pixel of margin of its bounds).
struct Square {
    int column, row;
    Rgba8 colour;
    // Larger, spilling into the next cells.
    int grow = 0;
};

DrawList Frame(const std::vector<Square>& squares, Rgba8 background = {0, 0, 0, 255},
               int width = 320) {
    constexpr int c = DamageGrid::kCell;
    DrawList list;
    list.Reset(width, 256);
    list.SetBackground(background);
    for (const Square& s : squares) {
        const float x0 = static_cast<float>(s.column * c + 2);
        const float y0 = static_cast<float>(s.row * c + 2);
        const float side = static_cast<float>(c - 4 + s.grow);
        const RasterVertex v[4] = {
            {x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
        const int i[6] = {0, 1, 2, 0, 2, 3};
        list.Add(nullptr, s.colour, list.Whole(), v, i, 6);
    }
    return list;
}

// The cells changed from `before` to `after`: the rectangles the damage
// grid gives, "column0,row0-column1,row1" each (the ends excluded).
std::string Changes(const DrawList& before, const DrawList& after) {
    FrameChanges changes;
    DamageGrid grid;
    grid.Reset(before.Width(), before.Height());
    changes.Compare(before, grid);
    grid.Reset(after.Width(), after.Height());
    changes.Compare(after, grid);
    std::string out;
    for (const PixelRect& r : grid.Rects()) {
        const int c = DamageGrid::kCell;
        out += (out.empty() ? "" : " ") + std::to_string(r.x0 / c) + "," +
               std::to_string(r.y0 / c) + "-" + std::to_string((r.x1 + c - 1) / c) + "," +
               std::to_string((r.y1 + c - 1) / c);
    }
    return out;
}

constexpr Rgba8 kRed{255, 0, 0, 255};
constexpr Rgba8 kBlue{0, 0, 255, 255};
constexpr Rgba8 kGreen{0, 255, 0, 255};

TEST(FrameChangesTest, OnlyWhatMovedAppearedVanishedOrWasRecolouredChanges) {
    const Square a{1, 1, kRed}, b{5, 1, kBlue}, c{1, 5, kGreen};
    const Square aMoved{3, 1, kRed};
    const Square bGreen{5, 1, kGreen};
    struct Case {
        const char* what;
        std::vector<Square> before, after;
        std::string changed;
    };
    const Case cases[] = {
        {"nothing", {a, b, c}, {a, b, c}, ""},
        {"a moved right by two cells", {a, b, c}, {aMoved, b, c}, "1,1-2,2 3,1-4,2"},
        {"b recoloured", {a, b, c}, {a, bGreen, c}, "5,1-6,2"},
        {"c appeared", {a, b}, {a, b, c}, "1,5-2,6"},
        {"a vanished", {a, b, c}, {b, c}, "1,1-2,2"},
        {"the frame emptied", {a, b, c}, {}, "1,1-2,2 5,1-6,2 1,5-2,6"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(Changes(Frame(k.before), Frame(k.after)), k.changed) << k.what;
    }
}

TEST(FrameChangesTest, ShapesThatChangePlacesInTheOrderChangeWhereTheyMeet) {
    // Two squares in cell (2, 2), one over the other, and a third far away:
    // drawn the other way round, their cell shows the other colour; the
    // third stays.
    const Square under{2, 2, kRed}, over{2, 2, kBlue}, far{12, 12, kGreen};
    EXPECT_EQ(Changes(Frame({under, over, far}), Frame({over, under, far})), "2,2-3,3");
    // One moved from last to first among many that stay: only it is redrawn.
    std::vector<Square> many;
    for (int i = 0; i < 6; ++i) {
        many.push_back({4 + i * 2, 12, kGreen});
    }
    std::vector<Square> before = many;
    before.push_back(under);
    std::vector<Square> after = {under};
    after.insert(after.end(), many.begin(), many.end());
    EXPECT_EQ(Changes(Frame(before), Frame(after)), "2,2-3,3");
}

TEST(FrameChangesTest, ANewBackgroundOrSizeChangesEverything) {
    const Square a{1, 1, kRed};
    auto all = [](int width) {
        const int c = DamageGrid::kCell;
        return "0,0-" + std::to_string((width + c - 1) / c) + "," + std::to_string(256 / c);
    };
    EXPECT_EQ(Changes(Frame({a}), Frame({a}, {9, 9, 9, 255})), all(320));
    EXPECT_EQ(Changes(Frame({a}), Frame({a}, {0, 0, 0, 255}, 300)), all(300));
}

TEST(DamageGridTest, RectanglesCoverTheTouchedCellsOnceAndJoinRowsOfTheSameSpan) {
    constexpr int c = DamageGrid::kCell;
    DamageGrid grid;
    // Three columns of cells and a bit, two rows and a bit.
    grid.Reset(3 * c + 4, 2 * c + 6);
    EXPECT_TRUE(grid.Empty());
    EXPECT_TRUE(grid.Rects().empty());
    // Two touches in the first column of cells, one that spans both rows of
    // cells in the third, and one cut by the frame's edge.
    grid.Add({1, 1, 2, 2});
    grid.Add({5, c + 3, 6, c + 4});
    grid.Add({2 * c + 6, 5, 2 * c + 7, 2 * c - 5});
    grid.Add({3 * c - 1, 2 * c + 1, 500, 500});
    EXPECT_FALSE(grid.Empty());
    const std::vector<PixelRect> want = {
        {0, 0, c, 2 * c}, {2 * c, 0, 3 * c, 2 * c}, {2 * c, 2 * c, 3 * c + 4, 2 * c + 6}};
    EXPECT_EQ(grid.Rects(), want);
    EXPECT_EQ(grid.Area(), c * 2 * c * 2 + (c + 4) * 6);
    grid.AddAll();
    EXPECT_EQ(grid.Rects(), (std::vector<PixelRect>{{0, 0, 3 * c + 4, 2 * c + 6}}));
}

TEST(DamageGridTest, RectanglesAreTheMaximalRunsOfTouchedCellsOfAnyPattern) {
    // Runs of every length, starting and ending anywhere, in rows of many
    // widths: each touched cell lies in exactly one rectangle, no untouched
    // one in any, and no rectangle could reach a cell further left or right.
    constexpr int c = DamageGrid::kCell;
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % n);
    };
    for (int trial = 0; trial < 300; ++trial) {
        const int columns = 1 + next(40);
        const int rows = 1 + next(6);
        // Few, some or most runs touched.
        const int density = 1 + next(3);
        std::vector<std::vector<bool>> touched(rows, std::vector<bool>(columns, false));
        DamageGrid grid;
        grid.Reset(columns * c, rows * c);
        for (int r = 0; r < rows; ++r) {
            for (int x = 0; x < columns;) {
                const int end = std::min(columns, x + 1 + next(12));
                if (next(4) < density) {
                    grid.Add({x * c + 1, r * c + 1, end * c - 1, r * c + 2});
                    for (int k = x; k < end; ++k) {
                        touched[r][k] = true;
                    }
                }
                x = end;
            }
        }
        std::vector<std::vector<int>> covers(rows, std::vector<int>(columns, 0));
        for (const PixelRect& rect : grid.Rects()) {
            const int x0 = rect.x0 / c;
            const int x1 = rect.x1 / c;
            for (int r = rect.y0 / c; r < rect.y1 / c; ++r) {
                for (int k = x0; k < x1; ++k) {
                    ++covers[r][k];
                }
                EXPECT_FALSE(x0 > 0 && touched[r][x0 - 1]) << "trial " << trial << " row " << r;
                EXPECT_FALSE(x1 < columns && touched[r][x1]) << "trial " << trial << " row " << r;
            }
        }
        for (int r = 0; r < rows; ++r) {
            for (int k = 0; k < columns; ++k) {
                ASSERT_EQ(covers[r][k], touched[r][k] ? 1 : 0)
                    << "trial " << trial << " cell " << k << "," << r;
            }
        }
    }
}

} // namespace
} // namespace platform
