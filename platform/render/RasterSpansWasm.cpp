// SPDX-License-Identifier: MIT
// The WebAssembly SIMD forms of the Raster's inner loops, four pixels or
// four rows a step, for the browser build (every browser a phone runs has
// these instructions). They give the scalar forms' very bits (see
// RasterSpans.h): the pseudo-minimum and -maximum are the scalar std::min
// and std::max exactly, NaN and signed zeros included.
#include "platform/render/RasterSpanForms.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace platform::raster {

#if defined(__wasm_simd128__)

namespace {

// Four pixels blended with `src16` (the colour's channels as 16-bit lanes,
// two pixels' worth) at `aLo` (pixels 0 and 1, each alpha in its pixel's
// four lanes) and `aHi` (pixels 2 and 3).
inline v128_t Blend4(v128_t dst, v128_t src16, v128_t aLo, v128_t aHi) {
    const v128_t full = wasm_i16x8_splat(255);
    const v128_t half = wasm_i16x8_splat(128);
    v128_t lo = wasm_u16x8_extend_low_u8x16(dst);
    v128_t hi = wasm_u16x8_extend_high_u8x16(dst);
    lo = wasm_i16x8_add(
        wasm_i16x8_add(wasm_i16x8_mul(src16, aLo), wasm_i16x8_mul(lo, wasm_i16x8_sub(full, aLo))),
        half);
    hi = wasm_i16x8_add(
        wasm_i16x8_add(wasm_i16x8_mul(src16, aHi), wasm_i16x8_mul(hi, wasm_i16x8_sub(full, aHi))),
        half);
    lo = wasm_u16x8_shr(wasm_i16x8_add(lo, wasm_u16x8_shr(lo, 8)), 8);
    hi = wasm_u16x8_shr(wasm_i16x8_add(hi, wasm_u16x8_shr(hi, 8)), 8);
    return wasm_u8x16_narrow_i16x8(lo, hi);
}

// Four pixels blended at one alpha: `sa` is s·a + 128 for each channel (the
// same for every pixel) and `ia` 255 − a, so a channel costs one multiply.
inline v128_t BlendAtOne4(v128_t dst, v128_t sa, v128_t ia) {
    v128_t lo = wasm_i16x8_add(wasm_i16x8_mul(wasm_u16x8_extend_low_u8x16(dst), ia), sa);
    v128_t hi = wasm_i16x8_add(wasm_i16x8_mul(wasm_u16x8_extend_high_u8x16(dst), ia), sa);
    lo = wasm_u16x8_shr(wasm_i16x8_add(lo, wasm_u16x8_shr(lo, 8)), 8);
    hi = wasm_u16x8_shr(wasm_i16x8_add(hi, wasm_u16x8_shr(hi, 8)), 8);
    return wasm_u8x16_narrow_i16x8(lo, hi);
}

inline v128_t Colour16(std::uint32_t opaque) {
    return wasm_u16x8_extend_low_u8x16(wasm_i32x4_splat(static_cast<int>(opaque)));
}

void FillSpanSimd128(std::uint32_t* out, int count, std::uint32_t value, bool) {
    const v128_t v = wasm_i32x4_splat(static_cast<int>(value));
    int k = 0;
    for (; k + 16 <= count; k += 16) {
        wasm_v128_store(out + k, v);
        wasm_v128_store(out + k + 4, v);
        wasm_v128_store(out + k + 8, v);
        wasm_v128_store(out + k + 12, v);
    }
    for (; k + 4 <= count; k += 4) {
        wasm_v128_store(out + k, v);
    }
    for (; k < count; ++k) {
        out[k] = value;
    }
}

void BlendSpanSimd128(std::uint32_t* out, int count, std::uint32_t opaque, std::uint32_t alpha) {
    if (alpha == 0) {
        return;
    }
    if (alpha == 255) {
        FillSpanSimd128(out, count, opaque, false);
        return;
    }
    const v128_t sa = wasm_i16x8_add(
        wasm_i16x8_mul(Colour16(opaque), wasm_i16x8_splat(static_cast<short>(alpha))),
        wasm_i16x8_splat(128));
    const v128_t ia = wasm_i16x8_splat(static_cast<short>(255 - alpha));
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        wasm_v128_store(out + k, BlendAtOne4(wasm_v128_load(out + k), sa, ia));
    }
    for (; k < count; ++k) {
        out[k] = Blend(out[k], opaque, alpha);
    }
}

// Pixels 4g .. 4g + 3 of a sixteen-pixel step blended at their alphas:
// `a` holds the eight alphas of pixels 0..7 (g 0 and 1) or 8..15 (g 2 and 3),
// and `second` picks the latter four of them.
template <bool second>
inline v128_t BlendGroup(v128_t dst, v128_t src16, v128_t a) {
    if constexpr (second) {
        return Blend4(dst, src16, wasm_i16x8_shuffle(a, a, 4, 4, 4, 4, 5, 5, 5, 5),
                      wasm_i16x8_shuffle(a, a, 6, 6, 6, 6, 7, 7, 7, 7));
    } else {
        return Blend4(dst, src16, wasm_i16x8_shuffle(a, a, 0, 0, 0, 0, 1, 1, 1, 1),
                      wasm_i16x8_shuffle(a, a, 2, 2, 2, 2, 3, 3, 3, 3));
    }
}

// cover · alpha / 255 rounded, in 16-bit lanes.
inline v128_t ScaleCover(v128_t c, v128_t alpha16) {
    const v128_t a = wasm_i16x8_add(wasm_i16x8_mul(c, alpha16), wasm_i16x8_splat(128));
    return wasm_u16x8_shr(wasm_i16x8_add(a, wasm_u16x8_shr(a, 8)), 8);
}

void CoverSpanSimd128(std::uint32_t* out, int count, const std::uint8_t* cover,
                      std::uint32_t opaque, std::uint32_t alpha) {
    const v128_t src16 = Colour16(opaque);
    const v128_t alpha16 = wasm_i16x8_splat(static_cast<short>(alpha));
    const v128_t plainColour = wasm_i32x4_splat(static_cast<int>(opaque));
    // At full alpha a pixel's alpha is its cover, and a fully covered one
    // is the plain colour (which blending it would give too, bit for bit).
    const bool plain = alpha == 255;
    int k = 0;
    // Sixteen pixels a step: a step (or four pixels of it) that nothing
    // covers is passed over, and at full alpha one covered wholly is filled.
    for (; k + 16 <= count; k += 16) {
        const v128_t c = wasm_v128_load(cover + k);
        if (!wasm_v128_any_true(c)) {
            continue;
        }
        std::uint32_t* p = out + k;
        if (plain && wasm_i8x16_all_true(wasm_i8x16_eq(c, wasm_i8x16_splat(-1)))) {
            wasm_v128_store(p, plainColour);
            wasm_v128_store(p + 4, plainColour);
            wasm_v128_store(p + 8, plainColour);
            wasm_v128_store(p + 12, plainColour);
            continue;
        }
        v128_t lo = wasm_u16x8_extend_low_u8x16(c);
        v128_t hi = wasm_u16x8_extend_high_u8x16(c);
        if (!plain) {
            lo = ScaleCover(lo, alpha16);
            hi = ScaleCover(hi, alpha16);
        }
        if (wasm_i32x4_extract_lane(c, 0) != 0) {
            wasm_v128_store(p, BlendGroup<false>(wasm_v128_load(p), src16, lo));
        }
        if (wasm_i32x4_extract_lane(c, 1) != 0) {
            wasm_v128_store(p + 4, BlendGroup<true>(wasm_v128_load(p + 4), src16, lo));
        }
        if (wasm_i32x4_extract_lane(c, 2) != 0) {
            wasm_v128_store(p + 8, BlendGroup<false>(wasm_v128_load(p + 8), src16, hi));
        }
        if (wasm_i32x4_extract_lane(c, 3) != 0) {
            wasm_v128_store(p + 12, BlendGroup<true>(wasm_v128_load(p + 12), src16, hi));
        }
    }
    for (; k + 4 <= count; k += 4) {
        std::uint32_t four = 0;
        std::memcpy(&four, cover + k, 4);
        if (four == 0) {
            continue;
        }
        // The pixels' alphas: cover · alpha / 255, rounded, in lanes 0..3.
        v128_t a = wasm_u16x8_extend_low_u8x16(wasm_i32x4_make(static_cast<int>(four), 0, 0, 0));
        if (!plain) {
            a = ScaleCover(a, alpha16);
        }
        wasm_v128_store(out + k, BlendGroup<false>(wasm_v128_load(out + k), src16, a));
    }
    CoverSpanScalar(out + k, count - k, cover + k, opaque, alpha);
}

// CeilPixel, four lanes: held to ±2^30 (a NaN to the far right), truncated,
// and one up where truncation moved a lane down.
inline v128_t CeilPixel4(v128_t v) {
    const v128_t far = wasm_f32x4_splat(1073741824.0f);
    const v128_t nearFar = wasm_f32x4_splat(-1073741824.0f);
    const v128_t held = wasm_v128_bitselect(
        wasm_v128_bitselect(v, nearFar, wasm_f32x4_gt(v, nearFar)), far, wasm_f32x4_lt(v, far));
    const v128_t i = wasm_i32x4_trunc_sat_f32x4(held);
    return wasm_i32x4_sub(i, wasm_f32x4_gt(held, wasm_f32x4_convert_i32x4(i)));
}

inline v128_t RowCentres4(int y) {
    return wasm_f32x4_add(
        wasm_f32x4_convert_i32x4(wasm_i32x4_add(wasm_i32x4_splat(y), wasm_i32x4_make(0, 1, 2, 3))),
        wasm_f32x4_splat(0.5f));
}

void RowSpansSimd128(const RasterTriangle& t, int y0, int n, int clipX0, int endX1, int* firsts,
                     int* ends) {
    const RasterVertex& p0 = t.p0;
    const RasterVertex& p1 = t.p1;
    const v128_t half = wasm_f32x4_splat(0.5f);
    const v128_t p0x = wasm_f32x4_splat(p0.x), p0y = wasm_f32x4_splat(p0.y);
    const v128_t p1x = wasm_f32x4_splat(p1.x), p1y = wasm_f32x4_splat(p1.y);
    const v128_t s02 = wasm_f32x4_splat(t.slope02), s01 = wasm_f32x4_splat(t.slope01),
                 s12 = wasm_f32x4_splat(t.slope12);
    const v128_t lo = wasm_i32x4_splat(clipX0), hi = wasm_i32x4_splat(endX1);
    for (int r = 0; r < n; r += 4) {
        const v128_t yc = RowCentres4(y0 + r);
        const v128_t xLong = wasm_f32x4_add(p0x, wasm_f32x4_mul(wasm_f32x4_sub(yc, p0y), s02));
        const v128_t xUpper = wasm_f32x4_add(p0x, wasm_f32x4_mul(wasm_f32x4_sub(yc, p0y), s01));
        const v128_t xLower = wasm_f32x4_add(p1x, wasm_f32x4_mul(wasm_f32x4_sub(yc, p1y), s12));
        const v128_t xShort = wasm_v128_bitselect(xUpper, xLower, wasm_f32x4_lt(yc, p1y));
        // std::min(xLong, xShort) and std::max(xLong, xShort), lane by lane.
        const v128_t left = wasm_f32x4_pmin(xLong, xShort);
        const v128_t right = wasm_f32x4_pmax(xLong, xShort);
        wasm_v128_store(firsts + r, wasm_i32x4_max(lo, CeilPixel4(wasm_f32x4_sub(left, half))));
        wasm_v128_store(ends + r, wasm_i32x4_min(hi, CeilPixel4(wasm_f32x4_sub(right, half))));
    }
}

void RowTexelsSimd128(const RasterTriangle& t, int y0, int n, const int* firsts, float* tus,
                      float* tvs) {
    const RasterVertex& p0 = t.p0;
    const v128_t half = wasm_f32x4_splat(0.5f);
    const v128_t p0x = wasm_f32x4_splat(p0.x), p0y = wasm_f32x4_splat(p0.y);
    const v128_t p0u = wasm_f32x4_splat(p0.u), p0v = wasm_f32x4_splat(p0.v);
    const v128_t dudx = wasm_f32x4_splat(t.dudx), dudy = wasm_f32x4_splat(t.dudy);
    const v128_t dvdx = wasm_f32x4_splat(t.dvdx), dvdy = wasm_f32x4_splat(t.dvdy);
    const v128_t tw = wasm_f32x4_splat(t.tw), th = wasm_f32x4_splat(t.th);
    for (int r = 0; r < n; r += 4) {
        const v128_t yc = RowCentres4(y0 + r);
        const v128_t dx = wasm_f32x4_sub(
            wasm_f32x4_add(wasm_f32x4_convert_i32x4(wasm_v128_load(firsts + r)), half), p0x);
        const v128_t dy = wasm_f32x4_sub(yc, p0y);
        wasm_v128_store(tus + r,
                        wasm_f32x4_mul(wasm_f32x4_add(wasm_f32x4_add(p0u, wasm_f32x4_mul(dudx, dx)),
                                                      wasm_f32x4_mul(dudy, dy)),
                                       tw));
        wasm_v128_store(tvs + r,
                        wasm_f32x4_mul(wasm_f32x4_add(wasm_f32x4_add(p0v, wasm_f32x4_mul(dvdx, dx)),
                                                      wasm_f32x4_mul(dvdy, dy)),
                                       th));
    }
}

void CopyRowSimd128(std::uint32_t* to, const std::uint32_t* from, int count, bool swap, bool) {
    if (!swap) {
        std::memcpy(to, from, static_cast<std::size_t>(count) * 4u);
        return;
    }
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        const v128_t p = wasm_v128_load(from + k);
        wasm_v128_store(
            to + k, wasm_i8x16_shuffle(p, p, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15));
    }
    for (; k < count; ++k) {
        to[k] = SwapRedBlue(from[k]);
    }
}

void EndStreamingSimd128() {}

constexpr SpanForms kSimd128{"simd128",       BlendSpanSimd128,   CoverSpanSimd128,
                             RowSpansSimd128, RowTexelsSimd128,   FillSpanSimd128,
                             CopyRowSimd128,  EndStreamingSimd128};

} // namespace

const SpanForms* Simd128SpanForms() {
    return &kSimd128;
}

#else

const SpanForms* Simd128SpanForms() {
    return nullptr;
}

#endif

} // namespace platform::raster
