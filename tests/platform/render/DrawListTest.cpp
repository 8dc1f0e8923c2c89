// SPDX-License-Identifier: MIT
#include "platform/render/DrawList.h"
#include "platform/render/Raster.h"
#include "platform/render/RasterSpans.h"
#include "platform/render/ShapeTextures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

// A frame of every kind of fill the game draws: shapes sampled between
// texels (turned and scaled), texts laid one texel a pixel, image colours,
// plain colours opaque and blended, and a clip, all overlapping.
struct Scene {
    RasterTexture rounded = RasterTexture::CoverageLevels(
        512, [](int side) { return MakeShapeCoverage(Shape::Rounded, side); });
    RasterTexture text = RasterTexture::Coverage(64, 24);
    RasterTexture image = RasterTexture::Colour(16, 16, std::vector<std::uint32_t>(256));
    DrawList list;

    Scene(int width, int height) {
        std::mt19937 random(7);
        for (auto& c : text.Top().coverage) {
            c = static_cast<std::uint8_t>(random());
        }
        for (auto& p : image.Top().rgba) {
            p = static_cast<std::uint32_t>(random());
        }
        list.Reset(width, height);
        list.SetBackground({20, 30, 40, 255});
        const float w = static_cast<float>(width);
        const float h = static_cast<float>(height);
        auto quad = [&](RasterTexture* t, Rgba8 colour, PixelRect clip, float cx, float cy,
                        float side, float turn, float u0 = 0, float v0 = 0, float u1 = 1,
                        float v1 = 1) {
            const float c = std::cos(turn) * side * 0.5f;
            const float s = std::sin(turn) * side * 0.5f;
            const RasterVertex v[4] = {{cx - c + s, cy - s - c, u0, v0},
                                       {cx + c + s, cy + s - c, u1, v0},
                                       {cx + c - s, cy + s + c, u1, v1},
                                       {cx - c - s, cy - s + c, u0, v1}};
            const int i[6] = {0, 1, 2, 0, 2, 3};
            list.Add(t, colour, clip, v, i, 6);
        };
        const PixelRect all = list.Whole();
        quad(&rounded, {200, 80, 60, 255}, all, w * 0.4f, h * 0.3f, w * 0.7f, 0.3f);
        quad(&rounded, {60, 200, 80, 120}, all, w * 0.6f, h * 0.5f, w * 0.5f, 0.0f);
        quad(&rounded, {90, 90, 250, 255}, all, w * 0.5f, h * 0.7f, 7.3f, 0.0f);
        quad(nullptr, {255, 255, 0, 90}, all, w * 0.3f, h * 0.6f, w * 0.4f, 0.7f);
        quad(nullptr, {0, 255, 255, 255}, all, w * 0.75f, h * 0.2f, w * 0.2f, 0.0f);
        quad(&image, {255, 200, 255, 200}, all, w * 0.5f, h * 0.45f, w * 0.3f, -0.2f);
        // A text of 64 × 24 texels laid one to one on pixels from (w/5 + 0.3, h/2).
        const float tx = std::floor(w * 0.2f) + 0.3f;
        const float ty = std::floor(h * 0.5f);
        const RasterVertex tv[4] = {
            {tx, ty, 0, 0}, {tx + 64, ty, 1, 0}, {tx + 64, ty + 24, 1, 1}, {tx, ty + 24, 0, 1}};
        const int ti[6] = {0, 1, 2, 0, 2, 3};
        list.Add(&text, {255, 255, 255, 230}, all, tv, ti, 6);
        // A clipped shape, as a scroll view clips its content.
        const PixelRect clip{width / 4, height / 3, width / 2 + 3, height / 2 + 1};
        quad(&rounded, {250, 250, 250, 255}, clip, w * 0.45f, h * 0.45f, w * 0.6f, 0.1f);
        quad(&text, {255, 120, 0, 255}, clip, w * 0.5f, h * 0.4f, w * 0.3f, 0.0f, 0.1f, 0.2f, 0.9f,
             0.7f);
    }
};

// "" when two frames of that width are the same, else where they first differ.
std::string Difference(const std::vector<std::uint32_t>& got,
                       const std::vector<std::uint32_t>& want, int width) {
    if (got.size() != want.size()) {
        return "sizes differ";
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] != want[i]) {
            return "pixel " + std::to_string(i % static_cast<std::size_t>(width)) + "," +
                   std::to_string(i / static_cast<std::size_t>(width)) + " is " +
                   std::to_string(got[i]) + ", not " + std::to_string(want[i]);
        }
    }
    return "";
}

std::vector<std::uint32_t> Whole(const Scene& scene) {
    Raster raster;
    raster.Resize(scene.list.Width(), scene.list.Height());
    scene.list.Rasterise(raster, raster.Whole());
    return {raster.Pixels(), raster.Pixels() + raster.Width() * raster.Height()};
}

// Draws the frame part by part over a frame of noise.
std::vector<std::uint32_t> InParts(const Scene& scene, const std::vector<PixelRect>& parts) {
    Raster raster;
    raster.Resize(scene.list.Width(), scene.list.Height());
    raster.Clear({255, 0, 255, 255});
    for (const PixelRect& part : parts) {
        scene.list.Rasterise(raster, part);
    }
    return {raster.Pixels(), raster.Pixels() + raster.Width() * raster.Height()};
}

// Rectangles of w × h pixels tiling a frame, the last ones cut by its edges.
std::vector<PixelRect> Tiles(int width, int height, int w, int h) {
    std::vector<PixelRect> out;
    for (int y = 0; y < height; y += h) {
        for (int x = 0; x < width; x += w) {
            out.push_back({x, y, std::min(width, x + w), std::min(height, y + h)});
        }
    }
    return out;
}

TEST(DrawListTest, AFrameDrawnInPartsIsTheFrameDrawnWhole) {
    struct Case {
        const char* what;
        int width, height, tileWidth, tileHeight;
    };
    const Case cases[] = {
        {"bands of one row", 120, 90, 120, 1},
        {"bands of odd heights", 121, 97, 121, 13},
        {"columns", 120, 90, 7, 90},
        {"small tiles", 121, 97, 9, 11},
        {"one part larger than the frame", 64, 48, 1000, 1000},
    };
    for (const Case& c : cases) {
        const Scene scene(c.width, c.height);
        EXPECT_EQ(InParts(scene, Tiles(c.width, c.height, c.tileWidth, c.tileHeight)), Whole(scene))
            << c.what;
    }
}

TEST(DrawListTest, RedrawingPartsOfAFrameChangesNothingElse) {
    const Scene scene(121, 97);
    const std::vector<std::uint32_t> whole = Whole(scene);
    Raster raster;
    raster.Resize(121, 97);
    scene.list.Rasterise(raster, raster.Whole());
    // Parts overlapping one another, the frame's edges, and nothing at all.
    const PixelRect parts[] = {{3, 5, 40, 60},
                               {30, 50, 121, 97},
                               {-10, -10, 5, 200},
                               {60, 20, 60, 80},
                               {200, 200, 300, 300}};
    for (const PixelRect& part : parts) {
        scene.list.Rasterise(raster, part);
    }
    EXPECT_EQ(Difference({raster.Pixels(), raster.Pixels() + 121 * 97}, whole, 121), "");
}

TEST(DrawListTest, AFrameDrawnInAWindowsOrderAndRowsHoldsTheSameBits) {
    // A window's surface: BGRA pixels, rows wider than the frame, drawn in
    // place; each pixel is the RGBA frame's with red and blue swapped, and
    // nothing past the frame's width is touched.
    const Scene scene(121, 97);
    const std::vector<std::uint32_t> whole = Whole(scene);
    constexpr int kStride = 130;
    std::vector<std::uint32_t> surface(static_cast<std::size_t>(kStride) * 97, 0x12345678u);
    Raster raster;
    raster.Attach(surface.data(), 121, 97, kStride, Raster::Order::Bgra);
    for (const PixelRect& part : Tiles(121, 97, 121, 10)) {
        scene.list.Rasterise(raster, part);
    }
    std::vector<std::uint32_t> back;
    for (int y = 0; y < 97; ++y) {
        for (int x = 0; x < kStride; ++x) {
            const std::uint32_t p = surface[static_cast<std::size_t>(y * kStride + x)];
            if (x >= 121) {
                ASSERT_EQ(p, 0x12345678u) << "past the frame at " << x << "," << y;
                continue;
            }
            back.push_back((p & 0xFF00FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu));
        }
    }
    EXPECT_EQ(Difference(back, whole, 121), "");
}

TEST(DrawListTest, InvisibleShapesAndShapesOutsideTheirClipAreLeftOut) {
    DrawList list;
    list.Reset(50, 50);
    const RasterVertex v[3] = {{0, 0}, {40, 0}, {0, 40}};
    const int i[3] = {0, 1, 2};
    list.Add(nullptr, {255, 0, 0, 0}, list.Whole(), v, i, 3);
    list.Add(nullptr, {255, 0, 0, 255}, {45, 45, 50, 50}, v, i, 3);
    list.Add(nullptr, {255, 0, 0, 255}, list.Whole(), v, i, 2);
    EXPECT_TRUE(list.Commands().empty());
    list.Add(nullptr, {255, 0, 0, 255}, {10, 0, 50, 50}, v, i, 3);
    ASSERT_EQ(list.Commands().size(), 1u);
    EXPECT_EQ(list.Commands()[0].bounds.x0, 10) << "bounds lie within the clip";
}

TEST(DrawListTest, AnUprightRectangleIsFilledAsItsTwoTrianglesWouldBe) {
    // Drawn through the list, an upright rectangle is filled as one; drawn
    // triangle by triangle, as two. Both must touch the same pixels, with
    // colours no further apart than the last bit a texel point rounds to.
    struct Case {
        const char* what;
        Shape shape;
        float x, y, w, h;
        Rgba8 colour;
        PixelRect clip;
        int indices[6];
    };
    const PixelRect all{0, 0, 120, 100};
    const Case cases[] = {
        {"a tile",
         Shape::Rounded,
         10.3f,
         12.6f,
         95.0f,
         77.2f,
         {200, 80, 60, 255},
         all,
         {0, 1, 2, 0, 2, 3}},
        {"a small circle, blended",
         Shape::Circle,
         40.5f,
         30.25f,
         13.1f,
         13.1f,
         {60, 200, 80, 120},
         all,
         {0, 1, 2, 0, 2, 3}},
        {"a ring larger than its texture",
         Shape::Ring,
         -20.7f,
         -8.2f,
         150.0f,
         120.0f,
         {255, 255, 255, 255},
         all,
         {0, 1, 3, 1, 2, 3}},
        {"a tile cut by its clip",
         Shape::Rounded,
         5.0f,
         5.0f,
         90.0f,
         90.0f,
         {90, 90, 250, 200},
         {20, 33, 70, 61},
         {0, 1, 2, 0, 2, 3}},
    };
    for (const Case& c : cases) {
        RasterTexture texture = RasterTexture::CoverageLevels(
            512, [&c](int side) { return MakeShapeCoverage(c.shape, side); });
        const RasterVertex v[4] = {{c.x, c.y, 0, 0},
                                   {c.x + c.w, c.y, 1, 0},
                                   {c.x + c.w, c.y + c.h, 1, 1},
                                   {c.x, c.y + c.h, 0, 1}};
        DrawList list;
        list.Reset(120, 100);
        list.SetBackground({20, 30, 40, 255});
        list.Add(&texture, c.colour, c.clip, v, c.indices, 6);
        ASSERT_EQ(list.Commands().size(), 1u) << c.what;
        EXPECT_GE(list.Commands()[0].rect, 0) << c.what << ": filled as a rectangle";
        Raster asOne;
        asOne.Resize(120, 100);
        list.Rasterise(asOne, asOne.Whole());
        Raster asTwo;
        asTwo.Resize(120, 100);
        asTwo.Clear({20, 30, 40, 255});
        asTwo.SetClip(c.clip.x0, c.clip.y0, c.clip.Width(), c.clip.Height());
        asTwo.Triangles(&texture, c.colour, v, c.indices, 6);
        int touched = 0;
        int apart = 0;
        for (int i = 0; i < 120 * 100; ++i) {
            const std::uint32_t a = asOne.Pixels()[i];
            const std::uint32_t b = asTwo.Pixels()[i];
            const std::uint32_t background = asTwo.Pack({20, 30, 40, 255});
            touched += b != background;
            EXPECT_EQ(a == background, b == background) << c.what << " at pixel " << i;
            for (int shift = 0; shift < 32; shift += 8) {
                const int d =
                    static_cast<int>((a >> shift) & 255u) - static_cast<int>((b >> shift) & 255u);
                apart += std::abs(d) > 1;
            }
        }
        EXPECT_GT(touched, 50) << c.what;
        EXPECT_EQ(apart, 0) << c.what;
    }
}

// An upright quad from (x0, y0) to (x1, y1) covered by all of `texture`.
void AddUpright(DrawList& list, RasterTexture* texture, Rgba8 colour, PixelRect clip, float x0,
                float y0, float x1, float y1) {
    const RasterVertex v[4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}};
    const int i[6] = {0, 1, 2, 0, 2, 3};
    list.Add(texture, colour, clip, v, i, 6);
}

TEST(DrawListTest, ARectangleThatStaysIsBlendedFromItsKeptCoverageWithTheSamePixels) {
    // Frame after frame the same tiles change colour: from the second frame
    // on the list keeps their coverage and only blends. Each frame, drawn
    // whole or in bands, must hold the bits of a list that keeps nothing;
    // what is kept goes once the tiles have gone for two frames.
    RasterTexture rounded = RasterTexture::CoverageLevels(
        512, [](int side) { return MakeShapeCoverage(Shape::Rounded, side); });
    RasterTexture ring = RasterTexture::CoverageLevels(
        512, [](int side) { return MakeShapeCoverage(Shape::Ring, side); });
    const int i[6] = {0, 1, 2, 0, 2, 3};
    auto record = [&](DrawList& list, int frame, bool tiles) {
        list.Reset(121, 97);
        list.SetBackground({20, 30, 40, 255});
        if (!tiles) {
            return;
        }
        const auto shade = static_cast<std::uint8_t>(40 * frame);
        const RasterVertex a[4] = {
            {10.3f, 8.6f, 0, 0}, {70.9f, 8.6f, 1, 0}, {70.9f, 69.2f, 1, 1}, {10.3f, 69.2f, 0, 1}};
        const RasterVertex b[4] = {{50.5f, 40.25f, 0, 0},
                                   {119.0f, 40.25f, 1, 0},
                                   {119.0f, 96.5f, 1, 1},
                                   {50.5f, 96.5f, 0, 1}};
        list.Add(&rounded, {shade, 200, 80, 255}, list.Whole(), a, i, 6);
        list.Add(&ring, {255, shade, 255, 150}, {0, 0, 100, 90}, b, i, 6);
    };
    auto draw = [](const DrawList& list, int bandRows) {
        Raster raster;
        raster.Resize(121, 97);
        for (const PixelRect& part : Tiles(121, 97, 121, bandRows)) {
            list.Rasterise(raster, part);
        }
        return std::vector<std::uint32_t>(raster.Pixels(), raster.Pixels() + 121 * 97);
    };
    DrawList kept;
    for (int frame = 1; frame <= 4; ++frame) {
        DrawList fresh;
        record(fresh, frame, true);
        record(kept, frame, true);
        if (frame == 1) {
            EXPECT_EQ(kept.KeptBytes(), 0u) << "nothing is kept for a rectangle seen once";
        } else {
            EXPECT_GT(kept.KeptBytes(), 0u) << "frame " << frame;
        }
        const std::vector<std::uint32_t> want = draw(fresh, 97);
        EXPECT_EQ(Difference(draw(kept, 97), want, 121), "") << "frame " << frame;
        EXPECT_EQ(Difference(draw(kept, 7), want, 121), "") << "frame " << frame << " in bands";
    }
    record(kept, 5, false);
    record(kept, 6, false);
    EXPECT_EQ(kept.KeptBytes(), 0u);
}

TEST(DrawListTest, TilesThatSampleAlikeShareOneKeptCoverageWithTheSamePixels) {
    // A board: tiles of one size a whole number of pixels apart (from a
    // place that float steps hold exactly) sample their shape alike and keep
    // one coverage between them. Beside them, tiles
    // that sample otherwise (a quarter of a pixel off the grid, over as
    // many pixels; cut by the frame's edge; of another size) and, from the
    // third frame, a new tile on the grid, which takes the kept coverage at
    // once. Each frame, whole and in bands, holds the bits of a list that
    // keeps nothing.
    RasterTexture rounded = RasterTexture::CoverageLevels(
        256, [](int side) { return MakeShapeCoverage(Shape::Rounded, side); });
    auto board = [&](DrawList& list, int frame) {
        const auto shade = static_cast<std::uint8_t>(40 * frame);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                const float x = 3.25f + 25.0f * static_cast<float>(column);
                const float y = 4.625f + 25.0f * static_cast<float>(row);
                AddUpright(list, &rounded, {shade, 200, 80, 255}, list.Whole(), x, y, x + 20.5f,
                           y + 20.5f);
            }
        }
    };
    auto record = [&](DrawList& list, int frame) {
        list.Reset(121, 97);
        list.SetBackground({20, 30, 40, 255});
        board(list, frame);
        AddUpright(list, &rounded, {255, 40, 40, 200}, list.Whole(), 78.5f, 4.625f, 99.0f, 25.125f);
        AddUpright(list, &rounded, {40, 40, 255, 255}, list.Whole(), 103.25f, 54.625f, 123.75f,
                   75.125f);
        AddUpright(list, &rounded, {40, 255, 255, 255}, list.Whole(), 3.25f, 79.625f, 24.75f,
                   95.125f);
        if (frame >= 3) {
            AddUpright(list, &rounded, {255, 255, 255, 150}, list.Whole(), 78.25f, 29.625f, 98.75f,
                       50.125f);
        }
    };
    auto draw = [](const DrawList& list, int bandRows) {
        Raster raster;
        raster.Resize(121, 97);
        for (const PixelRect& part : Tiles(121, 97, 121, bandRows)) {
            list.Rasterise(raster, part);
        }
        return std::vector<std::uint32_t>(raster.Pixels(), raster.Pixels() + 121 * 97);
    };
    DrawList kept;
    for (int frame = 1; frame <= 4; ++frame) {
        DrawList fresh;
        record(fresh, frame);
        record(kept, frame);
        const std::vector<std::uint32_t> want = draw(fresh, 97);
        EXPECT_EQ(Difference(draw(kept, 97), want, 121), "") << "frame " << frame;
        EXPECT_EQ(Difference(draw(kept, 7), want, 121), "") << "frame " << frame << " in bands";
    }
    // The nine tiles of the board keep what one of them keeps.
    DrawList one;
    DrawList nine;
    for (int frame = 1; frame <= 2; ++frame) {
        one.Reset(121, 97);
        AddUpright(one, &rounded, {9, 200, 80, 255}, one.Whole(), 3.25f, 4.625f, 23.75f, 25.125f);
        nine.Reset(121, 97);
        board(nine, frame);
    }
    ASSERT_GT(one.KeptBytes(), 0u);
    EXPECT_EQ(nine.KeptBytes(), one.KeptBytes());
}

// Field by field, bit for bit (a triangle's padding holds nothing).
bool SameTriangle(const RasterTriangle& a, const RasterTriangle& b) {
    auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof(x)) == 0; };
    return same(a.p0, b.p0) && same(a.p1, b.p1) && same(a.p2, b.p2) && same(a.dudx, b.dudx) &&
           same(a.dudy, b.dudy) && same(a.dvdx, b.dvdx) && same(a.dvdy, b.dvdy) &&
           same(a.slope02, b.slope02) && same(a.slope01, b.slope01) && same(a.slope12, b.slope12) &&
           a.level == b.level && same(a.tw, b.tw) && same(a.th, b.th) && a.exact == b.exact &&
           a.su == b.su && a.sv == b.sv && a.rowBegin == b.rowBegin && a.rowEnd == b.rowEnd;
}

TEST(DrawListTest, AQuadThatComesAgainIsDrawnAsIfMadeAnew) {
    // A list kept from frame to frame takes the triangles of a quad that
    // comes again as it was from the frame before. Over frames where quads
    // recolour, come in ahead of others, change their clip, move by a hair
    // and change their texture, it must hold what a new list holds.
    RasterTexture rounded = RasterTexture::CoverageLevels(
        256, [](int side) { return MakeShapeCoverage(Shape::Rounded, side); });
    RasterTexture circle = RasterTexture::CoverageLevels(
        256, [](int side) { return MakeShapeCoverage(Shape::Circle, side); });
    struct Frame {
        bool extraFirst;
        PixelRect ringClip;
        // The tile moved, and grown from its top left corner.
        float shift, grow;
        bool circleTile;
    };
    const PixelRect wide{0, 0, 100, 90};
    const PixelRect narrow{0, 0, 60, 90};
    const Frame frames[] = {
        {false, wide, 0.0f, 0.0f, false},   {false, wide, 0.0f, 0.0f, false},
        {true, wide, 0.0f, 0.0f, false},    {true, narrow, 0.0f, 0.0f, false},
        {true, narrow, 0.25f, 0.0f, false}, {true, narrow, 0.25f, 3.0f, false},
        {true, narrow, 0.25f, 3.0f, true},  {false, narrow, 0.25f, 3.0f, true},
    };
    auto record = [&](DrawList& list, int n, const Frame& f) {
        list.Reset(121, 97);
        const auto shade = static_cast<std::uint8_t>(30 * n);
        auto quad = [&](RasterTexture* t, Rgba8 colour, PixelRect clip, float x0, float y0,
                        float x1, float y1) { AddUpright(list, t, colour, clip, x0, y0, x1, y1); };
        if (f.extraFirst) {
            quad(nullptr, {9, 9, 200, 255}, list.Whole(), 3.5f, 70.0f, 30.0f, 95.0f);
        }
        quad(f.circleTile ? &circle : &rounded, {shade, 200, 80, 255}, list.Whole(),
             10.3f + f.shift, 8.6f, 70.9f + f.shift + f.grow, 69.2f + f.grow);
        quad(&rounded, {255, shade, 255, 150}, f.ringClip, 50.5f, 40.25f, 119.0f, 96.5f);
        quad(nullptr, {shade, 0, 0, 120}, list.Whole(), 20.0f, 30.0f, 90.0f, 50.0f);
    };
    auto draw = [](const DrawList& list) {
        Raster raster;
        raster.Resize(121, 97);
        list.Rasterise(raster, list.Whole());
        return std::vector<std::uint32_t>(raster.Pixels(), raster.Pixels() + 121 * 97);
    };
    DrawList kept;
    for (int n = 0; n < static_cast<int>(std::size(frames)); ++n) {
        DrawList fresh;
        record(fresh, n, frames[n]);
        record(kept, n, frames[n]);
        ASSERT_EQ(kept.Commands().size(), fresh.Commands().size()) << "frame " << n;
        for (std::size_t c = 0; c < fresh.Commands().size(); ++c) {
            const DrawList::Command& got = kept.Commands()[c];
            const DrawList::Command& want = fresh.Commands()[c];
            EXPECT_EQ(got.bounds, want.bounds) << "frame " << n << ", quad " << c;
            EXPECT_EQ(got.key, want.key) << "frame " << n << ", quad " << c;
            ASSERT_EQ(got.count, want.count) << "frame " << n << ", quad " << c;
            for (std::uint32_t t = 0; t < want.count; ++t) {
                EXPECT_TRUE(SameTriangle(kept.Triangles()[got.first + t],
                                         fresh.Triangles()[want.first + t]))
                    << "frame " << n << ", quad " << c << ", triangle " << t;
            }
        }
        EXPECT_EQ(Difference(draw(kept), draw(fresh), 121), "") << "frame " << n;
    }
}

TEST(DrawListTest, EveryPixelOfAPartIsWrittenWhateverTheFrameHeldBefore) {
    // A part drawn again leaves nothing of what the frame held there: drawn
    // over frames of different leftovers, whole and in odd parts, a list
    // whose tiles keep their coverage gives the pixels of a new list.
    RasterTexture rounded = RasterTexture::CoverageLevels(
        256, [](int side) { return MakeShapeCoverage(Shape::Rounded, side); });
    auto record = [&](DrawList& list) {
        list.Reset(97, 83);
        list.SetBackground({20, 30, 40, 255});
        auto quad = [&](RasterTexture* t, Rgba8 colour, PixelRect clip, float x0, float y0,
                        float x1, float y1) { AddUpright(list, t, colour, clip, x0, y0, x1, y1); };
        const PixelRect all = list.Whole();
        // A line under two tiles, the tiles (one over the other's corner),
        // an opaque plain panel cut by its clip, a translucent one over all.
        quad(nullptr, {250, 250, 0, 255}, all, 5.0f, 30.0f, 90.0f, 34.5f);
        quad(&rounded, {200, 80, 60, 255}, all, 4.3f, 6.6f, 50.9f, 52.2f);
        quad(&rounded, {60, 200, 80, 255}, all, 40.5f, 40.25f, 93.0f, 80.5f);
        quad(nullptr, {90, 90, 250, 255}, {60, 0, 97, 30}, 55.2f, 3.7f, 95.5f, 38.1f);
        quad(nullptr, {255, 255, 255, 100}, all, 20.0f, 20.0f, 70.0f, 60.0f);
    };
    DrawList fresh;
    record(fresh);
    DrawList kept;
    record(kept);
    record(kept);
    ASSERT_GT(kept.KeptBytes(), 0u);
    auto draw = [](const DrawList& list, std::uint32_t leftover, int columns, int rows) {
        Raster raster;
        raster.Resize(97, 83);
        std::fill(raster.Pixels(), raster.Pixels() + 97 * 83, leftover);
        for (const PixelRect& part : Tiles(97, 83, columns, rows)) {
            list.Rasterise(raster, part);
        }
        return std::vector<std::uint32_t>(raster.Pixels(), raster.Pixels() + 97 * 83);
    };
    const std::vector<std::uint32_t> want = draw(fresh, 0x00000000u, 97, 83);
    EXPECT_EQ(Difference(draw(fresh, 0xFFFFFFFFu, 97, 83), want, 97), "");
    for (std::uint32_t leftover : {0x00000000u, 0xFFFFFFFFu, 0x80FF00FFu}) {
        EXPECT_EQ(Difference(draw(kept, leftover, 97, 83), want, 97), "") << leftover;
        EXPECT_EQ(Difference(draw(kept, leftover, 13, 7), want, 97), "") << leftover << " in parts";
    }
}

// The frame as drawn by clearing every pixel and filling every command in
// turn over the whole of it: what the list's own drawing must equal,
// whatever it leaves out.
std::vector<std::uint32_t> ClearedAndFilled(const DrawList& list) {
    Raster raster;
    raster.Resize(list.Width(), list.Height());
    raster.Clear(list.Background());
    for (const DrawList::Command& c : list.Commands()) {
        if (c.rect >= 0) {
            raster.Fill(list.Rects()[static_cast<std::size_t>(c.rect)], c.colour, c.clip,
                        list.Whole());
            continue;
        }
        for (std::uint32_t k = 0; k < c.count; ++k) {
            raster.Fill(list.Triangles()[c.first + k], c.colour, c.clip, list.Whole());
        }
    }
    return {raster.Pixels(), raster.Pixels() + raster.Width() * raster.Height()};
}

TEST(DrawListTest, WhatAnOpaquePanelCoversIsLeftUnclearedWithTheSamePixels) {
    // Plain opaque panels: one over the whole frame, ones across it (rows
    // that need no clearing), a narrower one (parts inside it need none),
    // one cut by its clip; then shapes over them. Drawn over leftovers of
    // every kind, whole and in parts, each gives the pixels of a frame
    // cleared and filled throughout.
    RasterTexture rounded = RasterTexture::CoverageLevels(
        256, [](int side) { return MakeShapeCoverage(Shape::Rounded, side); });
    struct Case {
        const char* what;
        std::function<void(DrawList&)> add;
    };
    const PixelRect all{0, 0, 97, 83};
    auto quad = [](DrawList& list, RasterTexture* t, Rgba8 colour, PixelRect clip, float x0,
                   float y0, float x1,
                   float y1) { AddUpright(list, t, colour, clip, x0, y0, x1, y1); };
    const Case cases[] = {
        {"a background over all",
         [&](DrawList& l) {
             quad(l, nullptr, {10, 20, 30, 255}, all, -5, -5, 120, 100);
         }},
        {"a background, exactly the frame",
         [&](DrawList& l) {
             quad(l, nullptr, {10, 20, 30, 255}, all, 0, 0, 97, 83);
         }},
        {"bands across",
         [&](DrawList& l) {
             quad(l, nullptr, {10, 20, 30, 255}, all, -1, 10.2f, 98, 30.5f);
             quad(l, nullptr, {40, 20, 30, 255}, all, 0, 25, 97, 40);
             quad(l, nullptr, {10, 90, 30, 255}, all, 0, 70.5f, 97, 83);
         }},
        {"narrower than the frame",
         [&](DrawList& l) {
             quad(l, nullptr, {10, 20, 30, 255}, all, 13, 7, 65, 77);
         }},
        {"cut by its clip",
         [&](DrawList& l) {
             quad(l, nullptr, {10, 20, 30, 255}, {0, 20, 97, 50}, 0, 0, 97, 83);
         }},
        {"translucent, over all",
         [&](DrawList& l) {
             quad(l, nullptr, {10, 20, 30, 254}, all, 0, 0, 97, 83);
         }},
        {"a shape's texture over all",
         [&](DrawList& l) {
             quad(l, &rounded, {10, 20, 30, 255}, all, -20, -20, 117, 103);
         }},
    };
    for (const Case& c : cases) {
        for (bool last : {false, true}) {
            DrawList list;
            list.Reset(97, 83);
            list.SetBackground({200, 100, 50, 255});
            if (!last) {
                c.add(list);
            }
            quad(list, &rounded, {200, 80, 60, 255}, all, 4.3f, 6.6f, 50.9f, 52.2f);
            quad(list, nullptr, {255, 255, 255, 100}, all, 20.0f, 20.0f, 70.0f, 60.0f);
            if (last) {
                c.add(list);
            }
            const std::vector<std::uint32_t> want = ClearedAndFilled(list);
            for (std::uint32_t leftover : {0x00000000u, 0xFFFFFFFFu, 0x80FF00FFu}) {
                for (const auto& [columns, rows] :
                     {std::pair{97, 83}, {13, 7}, {97, 5}, {20, 83}}) {
                    Raster raster;
                    raster.Resize(97, 83);
                    std::fill(raster.Pixels(), raster.Pixels() + 97 * 83, leftover);
                    for (const PixelRect& part : Tiles(97, 83, columns, rows)) {
                        list.Rasterise(raster, part);
                    }
                    ASSERT_EQ(Difference({raster.Pixels(), raster.Pixels() + 97 * 83}, want, 97),
                              "")
                        << c.what << (last ? ", last" : ", first") << ", over " << leftover
                        << ", in parts of " << columns << " x " << rows;
                }
            }
        }
    }
}

TEST(DrawListTest, AFrameLargerThanTheCachesIsClearedPastThemWithTheSamePixels) {
    // Rows no shape reaches are written past the caches in a frame larger
    // than they are: a frame of just that size, with shapes on some rows.
    const int width = 1024;
    const int height =
        static_cast<int>(std::min<std::size_t>(raster::LastLevelCacheBytes() / 4096 + 16, 40000));
    RasterTexture rounded = RasterTexture::CoverageLevels(
        256, [](int side) { return MakeShapeCoverage(Shape::Rounded, side); });
    DrawList list;
    list.Reset(width, height);
    list.SetBackground({200, 100, 50, 255});
    const float h = static_cast<float>(height);
    AddUpright(list, &rounded, {200, 80, 60, 255}, list.Whole(), 3.5f, 10.2f, 500.7f, 300.1f);
    AddUpright(list, nullptr, {20, 80, 60, 128}, list.Whole(), 100.0f, h * 0.5f, 1100.0f,
               h * 0.5f + 77.0f);
    AddUpright(list, nullptr, {20, 80, 250, 255}, list.Whole(), 0.0f, h - 40.0f, 1024.0f, h - 3.0f);
    Raster raster;
    raster.Resize(width, height);
    ASSERT_TRUE(raster.LargerThanCaches());
    std::fill(raster.Pixels(), raster.Pixels() + static_cast<std::size_t>(width) * height,
              0x80FF00FFu);
    for (const PixelRect& part : Tiles(width, height, width, 64)) {
        list.Rasterise(raster, part);
    }
    const std::vector<std::uint32_t> got(
        raster.Pixels(), raster.Pixels() + static_cast<std::size_t>(width) * height);
    ASSERT_EQ(Difference(got, ClearedAndFilled(list), width), "");
}

TEST(DrawListTest, RectanglesAlikeButForOneMeasureAreEachFilledAsIfAlone) {
    // A thread takes up again the columns it worked out for a rectangle
    // where another is placed and scaled alike across. Rectangles that
    // differ from the one before by a hair in one measure, drawn one after
    // another on one thread and in bands, must each hold the pixels they
    // hold drawn first on a thread of their own.
    RasterTexture rounded = RasterTexture::CoverageLevels(
        256, [](int side) { return MakeShapeCoverage(Shape::Rounded, side); });
    RasterTexture text = RasterTexture::Coverage(64, 24);
    std::mt19937 random(5);
    for (auto& c : text.Top().coverage) {
        c = static_cast<std::uint8_t>(random());
    }
    struct Case {
        const char* what;
        RasterTexture* texture;
        PixelRect clip;
        float x0, x1, u0, u1;
    };
    const PixelRect all{0, 0, 121, 97};
    const Case cases[] = {
        {"a tile", &rounded, all, 10.3f, 70.9f, 0.0f, 1.0f},
        {"moved within its pixels", &rounded, all, 10.5f, 71.1f, 0.0f, 1.0f},
        {"a hair wider", &rounded, all, 10.5f, 71.11f, 0.0f, 1.0f},
        {"its texture moved", &rounded, all, 10.5f, 71.11f, 0.01f, 1.01f},
        {"cut on the left", &rounded, {20, 0, 121, 97}, 10.5f, 71.11f, 0.01f, 1.01f},
        {"cut on the right", &rounded, {20, 0, 60, 97}, 10.5f, 71.11f, 0.01f, 1.01f},
        {"twice as wide, another copy", &rounded, {20, 0, 60, 97}, 10.5f, 115.0f, 0.01f, 1.01f},
        {"a text", &text, all, 10.3f, 74.3f, 0.0f, 1.0f},
        {"a text a pixel on", &text, all, 11.3f, 75.3f, 0.0f, 1.0f},
        {"a text cut", &text, {20, 0, 60, 97}, 11.3f, 75.3f, 0.0f, 1.0f},
    };
    auto draw = [&](const Case& c) {
        DrawList list;
        list.Reset(121, 97);
        const RasterVertex v[4] = {{c.x0, 8.6f, c.u0, 0},
                                   {c.x1, 8.6f, c.u1, 0},
                                   {c.x1, 32.6f, c.u1, 1},
                                   {c.x0, 32.6f, c.u0, 1}};
        const int i[6] = {0, 1, 2, 0, 2, 3};
        list.Add(c.texture, {200, 80, 60, 255}, c.clip, v, i, 6);
        EXPECT_GE(list.Commands()[0].rect, 0) << c.what << ": filled as a rectangle";
        Raster raster;
        raster.Resize(121, 97);
        for (const PixelRect& part : Tiles(121, 97, 121, 9)) {
            list.Rasterise(raster, part);
        }
        return std::vector<std::uint32_t>(raster.Pixels(), raster.Pixels() + 121 * 97);
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> alone;
        std::thread([&] { alone = draw(c); }).join();
        EXPECT_EQ(Difference(draw(c), alone, 121), "") << c.what;
    }
}

TEST(DrawListTest, TurnedOrMirroredRectanglesAreFilledAsTriangles) {
    RasterTexture texture = RasterTexture::CoverageLevels(
        64, [](int side) { return MakeShapeCoverage(Shape::Rounded, side); });
    const int i[6] = {0, 1, 2, 0, 2, 3};
    const RasterVertex turned[4] = {{10, 0, 0, 0}, {20, 10, 1, 0}, {10, 20, 1, 1}, {0, 10, 0, 1}};
    const RasterVertex mirrored[4] = {{0, 0, 1, 0}, {20, 0, 0, 0}, {20, 20, 0, 1}, {0, 20, 1, 1}};
    // Two triangles that share a side, not a diagonal: they overlap.
    const RasterVertex square[4] = {{0, 0, 0, 0}, {20, 0, 1, 0}, {20, 20, 1, 1}, {0, 20, 0, 1}};
    const int overlapping[6] = {0, 1, 2, 0, 1, 3};
    DrawList list;
    list.Reset(30, 30);
    list.Add(&texture, {255, 255, 255, 255}, list.Whole(), turned, i, 6);
    list.Add(&texture, {255, 255, 255, 255}, list.Whole(), mirrored, i, 6);
    list.Add(&texture, {255, 255, 255, 255}, list.Whole(), square, overlapping, 6);
    ASSERT_EQ(list.Commands().size(), 3u);
    for (const DrawList::Command& c : list.Commands()) {
        EXPECT_EQ(c.rect, -1);
    }
}

} // namespace
} // namespace platform
