// SPDX-License-Identifier: MIT
#pragma once

#include "platform/render/RasterTriangle.h"

#include <cstdint>

namespace platform::raster {

// The inner loops of the Raster: the set-up of a triangle's rows, and runs
// of pixels blended with one colour. Each has a plain scalar form, the
// reference and the one used where no vector instructions are known
// (WebAssembly, for now), and a vector form (SSE2 on x86-64) that gives the
// same bits: the same float operations in the same order, lane by lane, and
// integer blends that stay within their 16-bit lanes. Blending is `src`
// (its alpha taken as opaque) over `dst` at alpha a: each channel becomes
// (s·a + d·(255 − a) + 128) · 257 / 65536 rounded down, which is the
// channel blend rounded to the nearest.

// out[0..count) blended with `opaque` at `alpha` (0..255).
void BlendSpan(std::uint32_t* out, int count, std::uint32_t opaque, std::uint32_t alpha);
// out[k] blended with `opaque` at cover[k] · alpha / 255 (rounded), k < count.
void CoverSpan(std::uint32_t* out, int count, const std::uint8_t* cover, std::uint32_t opaque,
               std::uint32_t alpha);

// Rows of a triangle set up a batch at a time: for rows y0 .. y0 + n, the
// first pixel of each as the clip cuts it (firsts, at least `clipX0`) and
// one past its last (ends, at most `endX1`). The arrays hold n rounded up to
// a multiple of 4. The vector form does the very operations of the scalar
// one, lane by lane, so both give the same rows.
void RowSpans(const RasterTriangle& t, int y0, int n, int clipX0, int endX1, int* firsts,
              int* ends);
// The texel point of each row's first pixel centre (firsts from RowSpans),
// not yet scaled to fixed point; arrays as RowSpans'.
void RowTexels(const RasterTriangle& t, int y0, int n, const int* firsts, float* tus, float* tvs);

// Copies `count` pixels, swapping red and blue if `swap`; `stream` writes
// past the caches (for large copies nobody reads soon), and then the
// writing thread must call EndStreaming() before the copy is read.
void CopyRow(std::uint32_t* to, const std::uint32_t* from, int count, bool swap, bool stream);
void EndStreaming();

// The scalar forms, for comparing the two.
void BlendSpanScalar(std::uint32_t* out, int count, std::uint32_t opaque, std::uint32_t alpha);
void CoverSpanScalar(std::uint32_t* out, int count, const std::uint8_t* cover, std::uint32_t opaque,
                     std::uint32_t alpha);
void RowSpansScalar(const RasterTriangle& t, int y0, int n, int clipX0, int endX1, int* firsts,
                    int* ends);
void RowTexelsScalar(const RasterTriangle& t, int y0, int n, const int* firsts, float* tus,
                     float* tvs);

// x / 255 rounded, for x in 0..255².
inline std::uint32_t Div255(std::uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// `src` (its alpha ignored) over `dst` at alpha `a`, both channel pairs at
// once; the result's alpha is a + dst.a·(1 − a), as blending over a frame does.
inline std::uint32_t Blend(std::uint32_t dst, std::uint32_t src, std::uint32_t a) {
    const std::uint32_t ia = 255 - a;
    std::uint32_t rb = (src & 0x00FF00FFu) * a + (dst & 0x00FF00FFu) * ia + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t ga =
        ((src >> 8) & 0x00FF00FFu) * a + ((dst >> 8) & 0x00FF00FFu) * ia + 0x00800080u;
    ga = (ga + ((ga >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ga;
}

} // namespace platform::raster
