// SPDX-License-Identifier: MIT
#pragma once

#include "platform/render/RasterTriangle.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::raster {

// The inner loops of the Raster: the set-up of a triangle's rows, runs of
// pixels blended with one colour, runs filled with it and rows copied. Each
// has a plain scalar form, the reference, and vector forms that give the
// same bits: SSE2 (every x86-64), AVX2 and AVX-512 (chosen at start where
// the CPU has them) and WebAssembly SIMD (the browser build). The same
// float operations in the same order, lane by lane, and integer blends that
// stay within their 16-bit lanes. Blending is `src` (its alpha taken as opaque) over `dst` at
// alpha a: each channel becomes (s·a + d·(255 − a) + 128) · 257 / 65536
// rounded down, which is the channel blend rounded to the nearest.

// out[0..count) blended with `opaque` at `alpha` (0..255).
void BlendSpan(std::uint32_t* out, int count, std::uint32_t opaque, std::uint32_t alpha);
// out[k] blended with `opaque` at cover[k] · alpha / 255 (rounded), k < count.
void CoverSpan(std::uint32_t* out, int count, const std::uint8_t* cover, std::uint32_t opaque,
               std::uint32_t alpha);

// Rows of a triangle set up a batch at a time: for rows y0 .. y0 + n, the
// first pixel of each as the clip cuts it (firsts, at least `clipX0`) and
// one past its last (ends, at most `endX1`). The arrays hold n rounded up to
// a multiple of 4. The vector forms do the very operations of the scalar
// one, lane by lane, so all give the same rows.
void RowSpans(const RasterTriangle& t, int y0, int n, int clipX0, int endX1, int* firsts,
              int* ends);
// The texel point of each row's first pixel centre (firsts from RowSpans),
// not yet scaled to fixed point; arrays as RowSpans'.
void RowTexels(const RasterTriangle& t, int y0, int n, const int* firsts, float* tus, float* tvs);

// out[0..count) set to `value`. `stream` writes past the caches (pixels
// nobody reads soon: a frame larger than the caches, cleared where nothing
// is drawn over it), and then the writing thread must call EndStreaming()
// before the pixels are read.
void FillSpan(std::uint32_t* out, int count, std::uint32_t value, bool stream);
// Copies `count` pixels, swapping red and blue if `swap`; `stream` as
// FillSpan's.
void CopyRow(std::uint32_t* to, const std::uint32_t* from, int count, bool swap, bool stream);
void EndStreaming();
// The bytes of the processor's last-level cache, as the system tells them
// (64 MiB, as large as they come, where it tells nothing; unlimited in a
// browser, which cannot write past the caches).
std::size_t LastLevelCacheBytes();

// The scalar forms, for comparing the others with.
void BlendSpanScalar(std::uint32_t* out, int count, std::uint32_t opaque, std::uint32_t alpha);
void CoverSpanScalar(std::uint32_t* out, int count, const std::uint8_t* cover, std::uint32_t opaque,
                     std::uint32_t alpha);
void RowSpansScalar(const RasterTriangle& t, int y0, int n, int clipX0, int endX1, int* firsts,
                    int* ends);
void RowTexelsScalar(const RasterTriangle& t, int y0, int n, const int* firsts, float* tus,
                     float* tvs);
void FillSpanScalar(std::uint32_t* out, int count, std::uint32_t value, bool stream);
void CopyRowScalar(std::uint32_t* to, const std::uint32_t* from, int count, bool swap, bool stream);

// One instruction set's forms of the loops above.
struct SpanForms {
    // As TILEBACK_SIMD names it: "scalar", "sse2", "avx2", "avx512" or
    // "simd128".
    const char* name;
    void (*blendSpan)(std::uint32_t*, int, std::uint32_t, std::uint32_t);
    void (*coverSpan)(std::uint32_t*, int, const std::uint8_t*, std::uint32_t, std::uint32_t);
    void (*rowSpans)(const RasterTriangle&, int, int, int, int, int*, int*);
    void (*rowTexels)(const RasterTriangle&, int, int, const int*, float*, float*);
    void (*fillSpan)(std::uint32_t*, int, std::uint32_t, bool);
    void (*copyRow)(std::uint32_t*, const std::uint32_t*, int, bool, bool);
    void (*endStreaming)();
};

// Every set of forms this build has that this CPU runs, the scalar first
// and the widest last.
std::vector<const SpanForms*> RunnableSpanForms();
// The forms the loops above run: the widest runnable, unless the
// environment variable TILEBACK_SIMD names others (a name SpanForms gives;
// to check the wider forms against, or to measure them by). Chosen at the
// first call; a name that is not runnable here is told on the standard
// error stream once, and the widest are used.
const SpanForms& ActiveSpanForms();
// The forms `wanted` names among the runnable, or, with `problem` saying
// why, the widest.
const SpanForms& ChooseSpanForms(const char* wanted, std::string& problem);
// Makes the loops above run `forms` from now on (tests compare frames
// drawn with each); not while another thread draws.
void UseSpanForms(const SpanForms& forms);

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
