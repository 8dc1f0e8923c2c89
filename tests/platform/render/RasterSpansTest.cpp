// SPDX-License-Identifier: MIT
#include "platform/render/RasterSpans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <vector>

namespace platform::raster {
namespace {

// The vector forms of the inner loops against their scalar forms, which
// are the reference (and what a build without vector instructions runs).

TEST(RasterSpansTest, BlendingARunGivesTheScalarBitsForEveryAlphaAndChannel) {
    // Every alpha over every channel value, in runs whose lengths leave
    // every remainder of the four-pixel steps.
    std::vector<std::uint32_t> under(256 + 3);
    for (std::size_t i = 0; i < under.size(); ++i) {
        const auto v = static_cast<std::uint32_t>(i & 255u);
        under[i] = v | (255 - v) << 8 | (v * 7 & 255) << 16 | (v * 13 & 255) << 24;
    }
    const std::uint32_t colours[] = {0xFF000000u, 0xFFFFFFFFu, 0xFF336699u, 0xFFC0FFEEu};
    for (std::uint32_t colour : colours) {
        for (std::uint32_t alpha = 0; alpha < 256; ++alpha) {
            for (int count : {256, 257, 258, 259}) {
                std::vector<std::uint32_t> vector = under;
                std::vector<std::uint32_t> scalar = under;
                BlendSpan(vector.data(), count, colour, alpha);
                BlendSpanScalar(scalar.data(), count, colour, alpha);
                ASSERT_EQ(vector, scalar) << "alpha " << alpha << ", colour " << colour;
            }
        }
    }
}

TEST(RasterSpansTest, BlendingByCoverageGivesTheScalarBits) {
    std::mt19937 random(11);
    std::vector<std::uint8_t> cover;
    // Runs of empty and of full coverage, as texts have, short and long
    // (past sixteen pixels), between single partly covered pixels.
    while (cover.size() < 1000) {
        const auto r = random() % 4;
        const std::size_t run = r < 2 ? 1 + random() % 40 : 1;
        const std::uint8_t c = r == 0 ? 0 : r == 1 ? 255 : static_cast<std::uint8_t>(random());
        cover.insert(cover.end(), std::min(run, 1000 - cover.size()), c);
    }
    std::vector<std::uint32_t> under(1000);
    for (auto& p : under) {
        p = static_cast<std::uint32_t>(random());
    }
    for (std::uint32_t alpha : {0u, 1u, 127u, 128u, 200u, 254u, 255u}) {
        for (int count : {0, 1, 3, 4, 5, 999, 1000}) {
            std::vector<std::uint32_t> vector = under;
            std::vector<std::uint32_t> scalar = under;
            CoverSpan(vector.data(), count, cover.data(), 0xFF8040C0u, alpha);
            CoverSpanScalar(scalar.data(), count, cover.data(), 0xFF8040C0u, alpha);
            ASSERT_EQ(vector, scalar) << "alpha " << alpha << ", " << count << " pixels";
        }
    }
}

TEST(RasterSpansTest, SettingUpRowsGivesTheScalarRows) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-300.0f, 1300.0f);
    std::uniform_real_distribution<float> texel(-0.5f, 1.5f);
    int made = 0;
    // Triangles of every shape, large and small, some far off the frame,
    // some with a flat top or bottom.
    for (int i = 0; i < 3000; ++i) {
        RasterVertex v[3];
        for (RasterVertex& c : v) {
            c = {coordinate(random), coordinate(random), texel(random), texel(random)};
        }
        if (i % 5 == 0) {
            v[1].y = v[0].y;
        }
        if (i % 7 == 0) {
            const float s = 1.0f / static_cast<float>(1 + i % 97);
            for (RasterVertex& c : v) {
                c.x = 500.0f + (c.x - 500.0f) * s;
                c.y = 400.0f + (c.y - 400.0f) * s;
            }
        }
        if (i % 11 == 0) {
            v[2].x = 1e12f;
        }
        RasterTriangle t;
        if (!RasterTriangle::Make(v[0], v[1], v[2], nullptr, t)) {
            continue;
        }
        t.tw = 512.0f;
        t.th = 256.0f;
        ++made;
        for (int y0 = t.rowBegin; y0 < t.rowEnd; y0 += 32) {
            const int n = std::min(32, t.rowEnd - y0);
            int firsts[32], ends[32], scalarFirsts[32], scalarEnds[32];
            float tus[32], tvs[32], scalarTus[32], scalarTvs[32];
            RowSpans(t, y0, n, 17, 1003, firsts, ends);
            RowSpansScalar(t, y0, n, 17, 1003, scalarFirsts, scalarEnds);
            RowTexels(t, y0, n, firsts, tus, tvs);
            RowTexelsScalar(t, y0, n, firsts, scalarTus, scalarTvs);
            for (int r = 0; r < n; ++r) {
                ASSERT_EQ(firsts[r], scalarFirsts[r]) << "triangle " << i << ", row " << y0 + r;
                ASSERT_EQ(ends[r], scalarEnds[r]) << "triangle " << i << ", row " << y0 + r;
                ASSERT_EQ(std::bit_cast<std::uint32_t>(tus[r]),
                          std::bit_cast<std::uint32_t>(scalarTus[r]))
                    << "triangle " << i << ", row " << y0 + r;
                ASSERT_EQ(std::bit_cast<std::uint32_t>(tvs[r]),
                          std::bit_cast<std::uint32_t>(scalarTvs[r]))
                    << "triangle " << i << ", row " << y0 + r;
            }
        }
    }
    EXPECT_GT(made, 2000);
}

TEST(RasterSpansTest, RowsStartAndEndWhereTheirPixelCentresLie) {
    // A right triangle: rows 0..9, each from x = 0 to the slanted edge,
    // which passes through the centre of pixel r of row r: a centre on the
    // right edge is left out.
    RasterTriangle t;
    ASSERT_TRUE(RasterTriangle::Make({0, 0}, {10, 10}, {0, 10}, nullptr, t));
    int firsts[12], ends[12];
    RowSpans(t, 0, 10, 0, 100, firsts, ends);
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(firsts[r], 0) << r;
        EXPECT_EQ(ends[r], r) << r;
    }
    RowSpans(t, 0, 10, 3, 5, firsts, ends);
    EXPECT_EQ(firsts[0], 3);
    EXPECT_EQ(ends[9], 5);
}

} // namespace
} // namespace platform::raster
