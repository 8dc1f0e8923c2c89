#include "platform/render/FrameChanges.h"
#include "platform/render/DamageGrid.h"
#include "platform/render/DrawList.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace platform {

void PrintTo(const PixelRect& r, std::ostream* os) {
    *os << r.x0 << "," << r.y0 << "-" << r.x1 << "," << r.y1;
}

namespace {

// Frames of 320 × 256 pixels made of axis-aligned squares, given as
// "name x y side colour": what changed between two of them, as the cells
// (32 pixels a side) of the damage grid, "column,row" each.
struct Square {
    int x, y, side;
    Rgba8 colour;
};

DrawList Frame(const std::vector<Square>& squares, Rgba8 background = {0, 0, 0, 255},
               int width = 320) {
    DrawList list;
    list.Reset(width, 256);
    list.SetBackground(background);
    for (const Square& s : squares) {
        const float x0 = static_cast<float>(s.x), y0 = static_cast<float>(s.y);
        const float x1 = x0 + static_cast<float>(s.side), y1 = y0 + static_cast<float>(s.side);
        const RasterVertex v[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        const int i[6] = {0, 1, 2, 0, 2, 3};
        list.Add(nullptr, s.colour, list.Whole(), v, i, 6);
    }
    return list;
}

// The cells changed from `before` to `after`, in a compact form: the
// rectangles the grid gives, "x0,y0-x1,y1" in cells.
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
    // A in cell (1, 1), B in cell (5, 1), C in cell (1, 5); each a little
    // inside its cell so that its pixel of margin stays in the cell too.
    const Square a{40, 40, 16, kRed}, b{168, 40, 16, kBlue}, c{40, 168, 16, kGreen};
    const Square aMoved{104, 40, 16, kRed};
    const Square bGreen{168, 40, 16, kGreen};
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
    // Two overlapping squares in cell (2, 2) and a third far away: drawn the
    // other way round, the overlap shows the other colour; the third stays.
    const Square under{70, 70, 20, kRed}, over{74, 74, 12, kBlue}, far{230, 200, 16, kGreen};
    EXPECT_EQ(Changes(Frame({under, over, far}), Frame({over, under, far})), "2,2-3,3");
    // One moved from last to first among many that stay: only it is redrawn.
    std::vector<Square> many;
    for (int i = 0; i < 6; ++i) {
        many.push_back({8 + i * 32, 200, 16, kGreen});
    }
    std::vector<Square> before = many;
    before.push_back(under);
    std::vector<Square> after = {under};
    after.insert(after.end(), many.begin(), many.end());
    EXPECT_EQ(Changes(Frame(before), Frame(after)), "2,2-3,3");
}

TEST(FrameChangesTest, ANewBackgroundOrSizeChangesEverything) {
    const Square a{40, 40, 16, kRed};
    EXPECT_EQ(Changes(Frame({a}), Frame({a}, {9, 9, 9, 255})), "0,0-10,8");
    EXPECT_EQ(Changes(Frame({a}), Frame({a}, {0, 0, 0, 255}, 300)), "0,0-10,8");
}

TEST(DamageGridTest, RectanglesCoverTheTouchedCellsOnceAndJoinRowsOfTheSameSpan) {
    DamageGrid grid;
    grid.Reset(100, 70);
    EXPECT_TRUE(grid.Empty());
    EXPECT_TRUE(grid.Rects().empty());
    // Two touches in one column of cells, one that spans two rows of cells
    // in another, and one cut by the frame's edge.
    grid.Add({1, 1, 2, 2});
    grid.Add({5, 40, 6, 41});
    grid.Add({70, 10, 71, 50});
    grid.Add({95, 65, 500, 500});
    EXPECT_FALSE(grid.Empty());
    const std::vector<PixelRect> want = {{0, 0, 32, 64}, {64, 0, 96, 64}, {64, 64, 100, 70}};
    EXPECT_EQ(grid.Rects(), want);
    EXPECT_EQ(grid.Area(), 32 * 64 * 2 + 36 * 6);
    grid.AddAll();
    EXPECT_EQ(grid.Rects(), (std::vector<PixelRect>{{0, 0, 100, 70}}));
}

} // namespace
} // namespace platform
