// SPDX-License-Identifier: MIT
#pragma once

#include "platform/render/PixelRect.h"
#include "platform/render/RasterTexture.h"

#include <cstdint>

namespace platform {

// A corner of a triangle: where it lies in pixels and the texture point there
// (0..1 across the texture).
struct RasterVertex {
    float x = 0.0f, y = 0.0f;
    float u = 0.0f, v = 0.0f;
};

// A triangle made ready to fill: its corners from the top, the steps of its
// texture point across and down, and the copy of the texture to sample.
// Made once, on the thread that records the frame (choosing a copy may make
// it); filled afterwards by any number of threads, each in its own part of
// the frame, with the same pixels whatever the parts.
struct RasterTriangle {
    RasterVertex p0, p1, p2;
    float dudx = 0.0f, dudy = 0.0f, dvdx = 0.0f, dvdy = 0.0f;
    float slope02 = 0.0f, slope01 = 0.0f, slope12 = 0.0f;
    // The copy sampled, null for a plain colour; its size in texels.
    const RasterTexture::Level* level = nullptr;
    float tw = 0.0f, th = 0.0f;
    // Texels laid on pixels one to one: sampled at the nearest texel.
    bool exact = false;
    // Texels stepped a pixel across, in 16.16 fixed point.
    std::int32_t su = 0, sv = 0;
    // The rows whose pixel centres it may hold, before any clip.
    int rowBegin = 0, rowEnd = 0;

    // Sets up the triangle abc covered by `texture` (null for a plain
    // colour). False when it holds no pixel centre or has nothing to sample.
    static bool Make(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                     RasterTexture* texture, RasterTriangle& out);
    // The pixels it may touch: its rows, and its columns with a pixel's margin.
    PixelRect Bounds() const;
};

} // namespace platform
