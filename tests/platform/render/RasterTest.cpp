// SPDX-License-Identifier: MIT
#include "platform/render/Raster.h"
#include "platform/render/RasterRect.h"
#include "platform/render/ShapeTextures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace platform {
namespace {

constexpr Rgba8 kBlack{0, 0, 0, 255};

// Pixels are stored row by row with red in the low byte. There is no bounds check, so x and y must
// lie inside the raster.
std::uint8_t Red(const Raster& raster, int x, int y) {
    return static_cast<std::uint8_t>(
        raster.Pixels()[static_cast<std::size_t>(y * raster.Width() + x)] & 0xFFu);
}

// Draws a polygon as a fan of triangles around its first corner.
void Fan(Raster& raster, RasterTexture* texture, Rgba8 colour,
         const std::vector<RasterVertex>& corners) {
    std::vector<int> indices;
    // A square gives 0,1,2 and 0,2,3, which share the diagonal from corner 0 to corner 2. The cast
    // to int keeps the comparison signed; fewer than three corners yield no triangles.
    for (int i = 1; i + 1 < static_cast<int>(corners.size()); ++i) {
        indices.insert(indices.end(), {0, i, i + 1});
    }
    raster.Triangles(texture, colour, corners.data(), indices.data(), indices.size());
}

// Draws four corners, top left first and round, as the upright rectangle
// a frame's tiles and texts are drawn as, inside `clip`. False when they
// do not make one.
bool UprightRect(Raster& raster, RasterTexture* texture, Rgba8 colour,
                 const std::vector<RasterVertex>& corners, PixelRect clip) {
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    RasterTriangle pair[2];
    for (int i = 0; i < 2; ++i) {
        if (!RasterTriangle::Make(corners[0], corners[static_cast<std::size_t>(i + 1)],
                                  corners[static_cast<std::size_t>(i + 2)], texture, pair[i])) {
            return false;
        }
    }
    RasterRect rect;
    if (!RasterRect::Make(corners.data(), indices, pair, rect)) {
        return false;
    }
    raster.Fill(rect, colour, clip, raster.Whole());
    return true;
}

// The square is centred on (x, y) and turned about that centre by an angle in radians. Each uv
// pair serves both as texture coordinate and, less 0.5, as the offset from the centre: Square(20,
// 15, 10) starts at (15, 10) and ends at (15, 20).
std::vector<RasterVertex> Square(float x, float y, float side, float turn = 0.0f) {
    std::vector<RasterVertex> corners;
    const float c = std::cos(turn);
    const float s = std::sin(turn);
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& [u, v] : uv) {
        const float dx = (u - 0.5f) * side;
        const float dy = (v - 0.5f) * side;
        corners.push_back({x + dx * c - dy * s, y + dx * s + dy * c, u, v});
    }
    return corners;
}

TEST(RasterTest, TrianglesOfOneShapeBlendEachPixelOnceAndLeaveNoneOut) {
    struct Case {
        const char* what;
        std::vector<RasterVertex> corners;
        double area;
    };
    std::vector<RasterVertex> hexagon;
    for (int i = 0; i < 6; ++i) {
        // The extra 0.1 radian turns the sides that would otherwise run exactly along pixel rows.
        const double a = i * std::numbers::pi / 3.0 + 0.1;
        hexagon.push_back({static_cast<float>(50.0 + 30.3 * std::cos(a)),
                           static_cast<float>(50.0 + 30.3 * std::sin(a))});
    }
    const Case cases[] = {
        {"square on fractional pixels", Square(50.3f, 49.7f, 41.3f), 41.3 * 41.3},
        {"square turned a little", Square(50.0f, 50.0f, 40.0f, 0.3f), 1600.0},
        {"square turned by an eighth", Square(50.5f, 50.5f, 40.0f, 0.785398f), 1600.0},
        {"hexagon fanned from a corner", hexagon, 1.5 * std::sqrt(3.0) * 30.3 * 30.3},
    };
    for (const Case& c : cases) {
        Raster raster;
        raster.Resize(100, 100);
        raster.Clear(kBlack);
        // Half-transparent white makes mistakes along shared edges visible. One blend over black
        // gives 128, a second on the same pixel would give about 192, and a pixel missed inside
        // the shape stays 0 and lowers the count.
        Fan(raster, nullptr, {255, 255, 255, 128}, c.corners);
        int covered = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                const int r = Red(raster, x, y);
                ASSERT_TRUE(r == 0 || r == 128)
                    << c.what << ": pixel " << x << "," << y << " is " << r;
                covered += r == 128;
            }
        }
        // A pixel counts when its centre is inside: the count is the area,
        // give or take what the edges cut.
        EXPECT_NEAR(covered, c.area, 0.02 * c.area) << c.what;
    }
}

TEST(RasterTest, TwoPlainTrianglesFilledAsAPairHoldWhatFillingEachGives) {
    // Each row of a pair is one run where the two triangles' runs meet:
    // the two halves of a turned quad and of a thin slanted line, and pairs
    // that meet nowhere (one over the other, apart, overlapping, one left of
    // the other on every row), opaque and blended, whole and cut by a clip
    // and by a part, over pixels of every kind.
    struct Case {
        const char* what;
        RasterVertex a[3];
        RasterVertex b[3];
    };
    const Case cases[] = {
        {"a turned quad", {{30, 5}, {70, 30}, {45, 70}}, {{30, 5}, {45, 70}, {5, 45}}},
        {"a slanted line", {{10, 20}, {90, 57}, {88.5f, 61}}, {{10, 20}, {88.5f, 61}, {8.5f, 24}}},
        {"one over the other", {{10, 5}, {60, 5}, {30, 30}}, {{20, 40}, {70, 60}, {15, 70}}},
        {"apart on each row", {{5, 10}, {30, 10}, {5, 60}}, {{60, 10}, {90, 10}, {90, 60}}},
        {"overlapping", {{10, 10}, {80, 20}, {20, 70}}, {{30, 5}, {90, 60}, {5, 50}}},
        {"b left of a", {{50, 10}, {90, 40}, {50, 70}}, {{50, 10}, {50, 70}, {10, 40}}},
    };
    const PixelRect clips[] = {{0, 0, 97, 83}, {12, 8, 61, 50}};
    const PixelRect parts[] = {{0, 0, 97, 83}, {0, 13, 97, 40}, {33, 0, 70, 83}};
    for (const Case& c : cases) {
        RasterTriangle a;
        RasterTriangle b;
        ASSERT_TRUE(RasterTriangle::Make(c.a[0], c.a[1], c.a[2], nullptr, a)) << c.what;
        ASSERT_TRUE(RasterTriangle::Make(c.b[0], c.b[1], c.b[2], nullptr, b)) << c.what;
        for (const Rgba8 colour : {Rgba8{200, 80, 60, 255}, Rgba8{60, 200, 80, 120}}) {
            for (const PixelRect& clip : clips) {
                for (const PixelRect& part : parts) {
                    Raster pair;
                    Raster each;
                    pair.Resize(97, 83);
                    each.Resize(97, 83);
                    for (int i = 0; i < 97 * 83; ++i) {
                        const auto noise = static_cast<std::uint32_t>(i) * 2654435761u;
                        pair.Pixels()[i] = noise;
                        each.Pixels()[i] = noise;
                    }
                    pair.Fill(a, b, colour, clip, part);
                    each.Fill(a, colour, clip, part);
                    each.Fill(b, colour, clip, part);
                    ASSERT_TRUE(std::equal(pair.Pixels(), pair.Pixels() + 97 * 83, each.Pixels()))
                        << c.what << ", alpha " << int{colour.a} << ", clip " << clip.x0
                        << ", part " << part.x0 << "," << part.y0;
                }
            }
        }
    }
}

TEST(RasterTest, AFrameThatShrinksGivesItsMemoryBack) {
    Raster raster;
    raster.Resize(4000, 4000);
    EXPECT_GE(raster.HeldBytes(), 4000u * 4000u * 4u);
    raster.Resize(540, 960);
    // The large frame needs 64,000,000 bytes and this one 2,073,600, so holding less than twice
    // the new need proves that the large block was let go.
    EXPECT_LT(raster.HeldBytes(), 2u * 540u * 960u * 4u);
    raster.Resize(500, 900); // a little smaller keeps its memory, to save reallocating
    // 500 by 900 needs only 1,800,000 bytes, yet the 2,073,600 of the previous size must still be
    // held.
    EXPECT_GE(raster.HeldBytes(), 540u * 960u * 4u);
}

TEST(RasterTest, VerticesThatAreNotFiniteDrawNothingAndStayDefined) {
    Raster raster;
    raster.Resize(40, 30);
    raster.Clear(kBlack);
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    RasterTexture texture = RasterTexture::Colour(2, 2, std::vector<std::uint32_t>(4, 0xFFFFFFFFu));
    // 3e38 is finite but close to the largest float, about 3.4e38, so multiplying it by even a
    // small coordinate overflows to infinity inside the drawing.
    for (float bad : {nan, inf, -inf, 3e38f}) {
        std::vector<RasterVertex> corners = Square(20, 15, 10);
        // Corner 1 belongs to the first triangle of the fan only, while corner 2 belongs to both,
        // so the bad position reaches one triangle and the bad texture coordinate reaches two.
        corners[1].x = bad;
        corners[2].u = bad;
        Fan(raster, &texture, {200, 0, 0, 255}, corners);
        Fan(raster, nullptr, {200, 0, 0, 255}, corners);
    }
    // What such a triangle covers is not defined, but the drawing is: the
    // sanitizer build checks every float-to-integer conversion on the way,
    // and every pixel is still black or the triangle's red.
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const std::uint8_t r = Red(raster, x, y);
            EXPECT_TRUE(r == 0 || r == 200) << x << "," << y << ": " << int(r);
        }
    }
}

TEST(RasterTest, TheClipKeepsDrawingInsideItsRectangle) {
    Raster raster;
    raster.Resize(40, 30);
    raster.Clear(kBlack);
    // The arguments are left, top, width and height: columns 10 to 24, and rows from 5 down past
    // the raster's last row, 29. The square drawn next spans -20 to 60 across and -25 to 55 down,
    // so nothing but the clip limits it.
    raster.SetClip(10, 5, 15, 100);
    Fan(raster, nullptr, {200, 0, 0, 255}, Square(20, 15, 80));
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 10 && x < 25 && y >= 5;
            EXPECT_EQ(Red(raster, x, y), inside ? 200 : 0) << x << "," << y;
        }
    }
    raster.ClearClip();
    raster.Clear({7, 7, 7, 255});
    EXPECT_EQ(Red(raster, 0, 0), 7) << "clearing ignores the clip";
}

TEST(RasterTest, ColoursBlendOverWhatIsUnder) {
    struct Case {
        const char* what;
        Rgba8 under;
        Rgba8 over;
        Rgba8 want;
    };
    const Case cases[] = {
        {"opaque replaces", {10, 20, 30, 255}, {200, 100, 50, 255}, {200, 100, 50, 255}},
        {"half white over black", {0, 0, 0, 255}, {255, 255, 255, 128}, {128, 128, 128, 255}},
        {"quarter red over blue", {0, 0, 255, 255}, {255, 0, 0, 64}, {64, 0, 191, 255}},
    };
    for (const Case& c : cases) {
        Raster raster;
        raster.Resize(4, 4);
        raster.Clear(c.under);
        Fan(raster, nullptr, c.over, Square(2, 2, 4));
        // Index 5 is pixel (1, 1) of the 4 by 4 raster, well inside the square. In the last case
        // red becomes 255 * 64 / 255 = 64 and blue keeps 255 * 191 / 255 = 191.
        EXPECT_EQ(raster.Pixels()[5], PackRgba(c.want)) << c.what;
    }
}

// The fill of fully covered texels must give what sampling them would.
TEST(RasterTest, ShapesFillTheirInsideAndSkipTheirHolesExactlyAsSamplingWould) {
    // A made copy fills its opaque runs directly and passes over its empty
    // ones (a ring's hole); a plain copy of the same coverage is sampled
    // texel by texel. Every pixel must agree.
    for (const Shape shape : {Shape::Rounded, Shape::Ring, Shape::Circle})
        for (const float side : {23.0f, 40.4f, 63.0f}) {
            const std::vector<std::uint8_t> coverage = MakeShapeCoverage(shape, 64);
            RasterTexture made = RasterTexture::CoverageLevels(
                64, [shape](int size) { return MakeShapeCoverage(shape, size); });
            RasterTexture plain = RasterTexture::Coverage(64, 64);
            plain.Top().coverage = coverage;
            Raster a;
            Raster b;
            for (Raster* r : {&a, &b}) {
                r->Resize(80, 80);
                r->Clear(kBlack);
            }
            Fan(a, &made, {255, 255, 255, 255}, Square(40.3f, 39.6f, side));
            Fan(b, &plain, {255, 255, 255, 255}, Square(40.3f, 39.6f, side));
            int mismatches = 0;
            for (int i = 0; i < 80 * 80; ++i) {
                mismatches += a.Pixels()[i] != b.Pixels()[i];
            }
            EXPECT_EQ(mismatches, 0) << "shape " << static_cast<int>(shape) << ", side " << side;
        }
}

TEST(RasterTest, TexelsLaidOneToOneArePickedNotBlurred) {
    RasterTexture checker = RasterTexture::Coverage(8, 8);
    for (int i = 0; i < 64; ++i) {
        // Column plus row decides the texel: 0 is empty, while 1 and 8 are full.
        checker.Top().coverage[static_cast<std::size_t>(i)] = ((i % 8 + i / 8) % 2) ? 255 : 0;
    }
    for (const float offset : {0.0f, 0.3f}) {
        Raster raster;
        raster.Resize(12, 12);
        raster.Clear(kBlack);
        // Eight texels over eight pixels is one to one. With the offset of 0.3 the square starts
        // at 2.3, so the centre of pixel 2, at 2.5, still falls in texel 0; mixing neighbours
        // would give grey. Starting at pixel 2 both ways leaves the parity of x + y as in the
        // texture.
        Fan(raster, &checker, {255, 255, 255, 255}, Square(6.0f + offset, 6.0f + offset, 8));
        for (int y = 2; y < 10; ++y) {
            for (int x = 2; x < 10; ++x) {
                EXPECT_EQ(Red(raster, x, y), ((x + y) % 2) ? 255 : 0)
                    << "offset " << offset << " at " << x << "," << y;
            }
        }
    }
}

TEST(RasterTest, ATextRowShowsEachTexelUnderItsPixelsInOrder) {
    // A text one texel wide per pixel: every texel of a row its own value
    // (seven apart, and not repeating within 254 texels), so that a pixel
    // showing its neighbour's texel, or a texel lost or doubled, shows.
    constexpr int kTexels = 300;
    RasterTexture text = RasterTexture::Coverage(kTexels, 3);
    auto value = [](int texel) { return 1 + (texel * 7) % 254; };
    for (int i = 0; i < kTexels * 3; ++i) {
        text.Top().coverage[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(value(i % kTexels));
    }
    struct Case {
        const char* what;
        float left;
        // Texels a pixel: one, or off it by less than a texel over the row,
        // which still counts as one to one.
        double scale;
        int clipX0;
        int clipX1;
    };
    const Case cases[] = {
        {"on whole pixels", 10.0f, 1.0, 0, 330},
        {"a quarter pixel on", 10.25f, 1.0, 0, 330},
        {"three quarters on", 10.75f, 1.0, 0, 330},
        {"clipped on both sides", 10.25f, 1.0, 47, 251},
        {"clipped to a few pixels", 10.5f, 1.0, 100, 103},
        // Its points cross a texel border part way along: a texel is
        // passed over there.
        {"a touch larger than one", 10.0f - 0.982f + 0.5f, 1.0 + 9.5e-5, 0, 330},
        {"that, clipped", 10.0f - 0.982f + 0.5f, 1.0 + 9.5e-5, 30, 200},
        {"that, the texel passed over left of the middle", 10.0f - 0.9934f + 0.5f, 1.0 + 9.5e-5, 0,
         330},
    };
    for (const Case& c : cases) {
        Raster raster;
        raster.Resize(330, 8);
        raster.Clear(kBlack);
        const float right = c.left + static_cast<float>(kTexels / c.scale);
        const std::vector<RasterVertex> corners = {
            {c.left, 2.0f, 0, 0}, {right, 2.0f, 1, 0}, {right, 5.0f, 1, 1}, {c.left, 5.0f, 0, 1}};
        ASSERT_TRUE(
            UprightRect(raster, &text, {255, 255, 255, 255}, corners, {c.clipX0, 0, c.clipX1, 8}))
            << c.what;
        int shown = 0;
        for (int x = 0; x < 330; ++x) {
            const double u = (x + 0.5 - c.left) * c.scale;
            const bool inside = x >= c.clipX0 && x < c.clipX1 && u > 0.0 && u < kTexels;
            // The texel the pixel's centre lies in; within a hair of the
            // border between texels k - 1 and k, either of them.
            const int texel = std::clamp(static_cast<int>(std::floor(u)), 0, kTexels - 1);
            const int k = static_cast<int>(std::round(u));
            const bool nearBorder = std::abs(u - k) < 1e-4;
            for (int y = 0; y < 8; ++y) {
                const int r = Red(raster, x, y);
                if (!inside || y < 2 || y >= 5) {
                    EXPECT_EQ(r, 0) << c.what << ": outside at " << x << "," << y;
                    continue;
                }
                const bool itsTexel =
                    r == value(texel) ||
                    (nearBorder && (r == value(std::clamp(k - 1, 0, kTexels - 1)) ||
                                    r == value(std::clamp(k, 0, kTexels - 1))));
                EXPECT_TRUE(itsTexel) << c.what << ": pixel " << x << "," << y << " shows " << r
                                      << ", not texel " << texel << " (" << value(texel) << ")";
                shown += y == 2;
            }
        }
        EXPECT_GT(shown, 0) << c.what;
    }
}

TEST(RasterTest, ASmallCircleHasItsAreaAndSmoothEdges) {
    RasterTexture circle = RasterTexture::CoverageLevels(
        512, [](int size) { return MakeShapeCoverage(Shape::Circle, size); });
    for (const float diameter : {12.0f, 30.0f, 100.0f, 400.0f}) {
        Raster raster;
        raster.Resize(420, 420);
        raster.Clear(kBlack);
        Fan(raster, &circle, {255, 255, 255, 255}, Square(210.4f, 209.8f, diameter));
        double ink = 0.0;
        int partial = 0;
        for (int y = 0; y < 420; ++y) {
            for (int x = 0; x < 420; ++x) {
                const int r = Red(raster, x, y);
                // Edge pixels count by their fraction, so the sum approximates the area even for
                // the smallest circle.
                ink += r / 255.0;
                partial += r > 20 && r < 235;
            }
        }
        const double area = std::numbers::pi * diameter * diameter / 4.0;
        // For diameter 12 the area is about 113 and three percent of it only 3.4 pixels; the added
        // 2 leaves room for rounding at the edge.
        EXPECT_NEAR(ink, area, 0.03 * area + 2.0) << "diameter " << diameter;
        // An edge of about a pixel all round: neither steps nor a blur.
        EXPECT_GT(partial, 1.0 * diameter) << "diameter " << diameter;
        EXPECT_LT(partial, 6.0 * diameter) << "diameter " << diameter;
    }
}

TEST(RasterTest, ImageTexelsAreMultipliedByTheColour) {
    // Opaque white, then a half-covered red texel.
    RasterTexture image = RasterTexture::Colour(2, 1, {0xFFFFFFFFu, 0x800000FFu});
    Raster raster;
    raster.Resize(2, 1);
    raster.Clear(kBlack);
    Fan(raster, &image, {255, 128, 0, 255},
        {{0, 0, 0, 0}, {2, 0, 1, 0}, {2, 1, 1, 1}, {0, 1, 0, 1}});
    EXPECT_EQ(raster.Pixels()[0], PackRgba({255, 128, 0, 255}));
    // The texel has red 255 and alpha 128. The colour leaves its red as it is, and blending over
    // black gives 255 * 128 / 255 = 128.
    EXPECT_EQ(raster.Pixels()[1], PackRgba({128, 0, 0, 255}));
}

} // namespace
} // namespace platform
