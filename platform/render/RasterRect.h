// SPDX-License-Identifier: MIT
#pragma once

#include "platform/render/PixelRect.h"
#include "platform/render/RasterFixed.h"
#include "platform/render/RasterTexture.h"
#include "platform/render/RasterTriangle.h"

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

struct RasterRect;

// The coverage a rectangle's shape gives each pixel of a part of it, worked
// out once and kept while the rectangle stays where it is (a tile that only
// changes colour), so that later frames only blend: bytes row by row, and
// for each row the columns [lead, in) and [out, trail) that hold anything,
// with [in, out) fully covered. Columns and rows count from the part's top
// left pixel, so that rectangles that sample their texture alike, wherever
// they stand (tiles of one size on a grid), share one.
struct RectCoverage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> cover;
    std::vector<std::array<int, 4>> spans;

    // Works it out for `rect` over `where` (within its pixels): the very
    // values filling it would sample.
    void Make(const RasterRect& rect, PixelRect where);
    // The texel points `rect` samples over `where`, in the order Make
    // takes them: each column's, then each row's. Two rectangles of one
    // texture level whose parts are of one size and sample the same points
    // have the same coverage.
    static void SampledPoints(const RasterRect& rect, PixelRect where,
                              std::vector<std::int32_t>& points);
};

// Two triangles that make a rectangle upright on the frame, with its
// texture upright too (u growing to the right, v along the rows): most of
// what a frame holds (tiles, buttons, panels, texts). Filled as one, each
// pixel column's texel point and each row's worked out once instead of
// along the edges of two triangles, row by row. It holds the pixels the
// pair holds (those whose centres lie inside), and gives them the pair's
// colours within one step of a channel, where a texel point worked out
// afresh rounds otherwise than one stepped along a row.
struct RasterRect {
    // The pixels whose centres it holds, before any clip.
    PixelRect pixels;
    // The texel point (of `level`, in texels) at pixel column x and row y is
    // (u0 + (x + ½ − left)·du, v0 + (y + ½ − top)·dv).
    float left = 0.0f, top = 0.0f;
    float u0 = 0.0f, v0 = 0.0f, du = 0.0f, dv = 0.0f;
    // Null for a plain colour.
    const RasterTexture::Level* level = nullptr;
    bool exact = false;
    // Its coverage from an earlier frame, where kept (see DrawList), and the
    // frame's pixel of the coverage's first column and row.
    const RectCoverage* coverage = nullptr;
    int coverageX = 0, coverageY = 0;

    // The texel point, in 16.16 fixed point less half a texel (as sampling
    // between texels takes it), of pixel column x and of pixel row y.
    std::int32_t ColumnPoint(int x) const {
        return raster::Fixed(u0 + (static_cast<float>(x) + 0.5f - left) * du - 0.5f);
    }
    std::int32_t RowPoint(int y) const {
        return raster::Fixed(v0 + (static_cast<float>(y) + 0.5f - top) * dv - 0.5f);
    }

    // Sets up the rectangle the triangles `pair` (the two just made from
    // `vertices` by `indices`, six of them) cover, when they are one. False
    // when they are not, or cover it in a way the rectangle would not
    // (a colour picture, a mirrored texture): then they are filled as they are.
    static bool Make(const RasterVertex* vertices, const int* indices, const RasterTriangle* pair,
                     RasterRect& out);
};

} // namespace platform
