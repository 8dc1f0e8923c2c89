// SPDX-License-Identifier: MIT
#include "platform/render/RasterSpans.h"

#include "platform/render/RasterFixed.h"

#include <algorithm>

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::raster {

void BlendSpanScalar(std::uint32_t* out, int count, std::uint32_t opaque, std::uint32_t alpha) {
    if (alpha == 0) {
        return;
    }
    for (int k = 0; k < count; ++k) {
        out[k] = alpha == 255 ? opaque : Blend(out[k], opaque, alpha);
    }
}

void CoverSpanScalar(std::uint32_t* out, int count, const std::uint8_t* cover, std::uint32_t opaque,
                     std::uint32_t alpha) {
    for (int k = 0; k < count; ++k) {
        const std::uint32_t c = cover[k];
        if (c == 0) {
            continue;
        }
        const std::uint32_t a = alpha == 255 ? c : Div255(c * alpha);
        if (a == 255) {
            out[k] = opaque;
        } else if (a != 0) {
            out[k] = Blend(out[k], opaque, a);
        }
    }
}

void RowSpansScalar(const RasterTriangle& t, int y0, int n, int clipX0, int endX1, int* firsts,
                    int* ends) {
    const RasterVertex& p0 = t.p0;
    const RasterVertex& p1 = t.p1;
    for (int r = 0; r < n; ++r) {
        const float yc = static_cast<float>(y0 + r) + 0.5f;
        const float xLong = p0.x + (yc - p0.y) * t.slope02;
        const float xUpper = p0.x + (yc - p0.y) * t.slope01;
        const float xLower = p1.x + (yc - p1.y) * t.slope12;
        const float xShort = yc < p1.y ? xUpper : xLower;
        const float left = std::min(xLong, xShort);
        const float right = std::max(xLong, xShort);
        firsts[r] = std::max(clipX0, raster::CeilPixel(left - 0.5f));
        ends[r] = std::min(endX1, raster::CeilPixel(right - 0.5f));
    }
}

void RowTexelsScalar(const RasterTriangle& t, int y0, int n, const int* firsts, float* tus,
                     float* tvs) {
    const RasterVertex& p0 = t.p0;
    for (int r = 0; r < n; ++r) {
        const float yc = static_cast<float>(y0 + r) + 0.5f;
        const float dx = static_cast<float>(firsts[r]) + 0.5f - p0.x;
        const float dy = yc - p0.y;
        tus[r] = (p0.u + t.dudx * dx + t.dudy * dy) * t.tw;
        tvs[r] = (p0.v + t.dvdx * dx + t.dvdy * dy) * t.th;
    }
}

namespace {

inline std::uint32_t SwapRedBlue(std::uint32_t p) {
    return (p & 0xFF00FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu);
}

} // namespace

#if defined(__SSE2__)

namespace {

// Four pixels blended with the colour `src16` (its channels as 16-bit
// lanes, two pixels' worth) at the alphas `aLo` (pixels 0 and 1, each alpha
// in its pixel's four lanes) and `aHi` (pixels 2 and 3).
inline __m128i Blend4(__m128i dst, __m128i src16, __m128i aLo, __m128i aHi) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(128);
    __m128i lo = _mm_unpacklo_epi8(dst, zero);
    __m128i hi = _mm_unpackhi_epi8(dst, zero);
    // s·a + d·(255 − a) + 128 stays below 2^16: 255·255 + 128.
    lo = _mm_add_epi16(
        _mm_add_epi16(_mm_mullo_epi16(src16, aLo), _mm_mullo_epi16(lo, _mm_sub_epi16(full, aLo))),
        half);
    hi = _mm_add_epi16(
        _mm_add_epi16(_mm_mullo_epi16(src16, aHi), _mm_mullo_epi16(hi, _mm_sub_epi16(full, aHi))),
        half);
    lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
    return _mm_packus_epi16(lo, hi);
}

} // namespace

void BlendSpan(std::uint32_t* out, int count, std::uint32_t opaque, std::uint32_t alpha) {
    if (alpha == 0) {
        return;
    }
    if (alpha == 255) {
        for (int k = 0; k < count; ++k) {
            out[k] = opaque;
        }
        return;
    }
    const __m128i src16 =
        _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(opaque)), _mm_setzero_si128());
    const __m128i a = _mm_set1_epi16(static_cast<short>(alpha));
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        __m128i* p = reinterpret_cast<__m128i*>(out + k);
        _mm_storeu_si128(p, Blend4(_mm_loadu_si128(p), src16, a, a));
    }
    for (; k < count; ++k) {
        out[k] = Blend(out[k], opaque, alpha);
    }
}

void CoverSpan(std::uint32_t* out, int count, const std::uint8_t* cover, std::uint32_t opaque,
               std::uint32_t alpha) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i src16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(opaque)), zero);
    const __m128i alpha16 = _mm_set1_epi16(static_cast<short>(alpha));
    const __m128i half = _mm_set1_epi16(128);
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        std::uint32_t four = 0;
        std::memcpy(&four, cover + k, 4);
        if (four == 0) {
            continue;
        }
        __m128i* p = reinterpret_cast<__m128i*>(out + k);
        // The pixels' alphas: cover · alpha / 255, rounded (cover itself at
        // alpha 255), in lanes 0..3.
        __m128i a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), zero);
        a = _mm_add_epi16(_mm_mullo_epi16(a, alpha16), half);
        a = _mm_srli_epi16(_mm_add_epi16(a, _mm_srli_epi16(a, 8)), 8);
        const __m128i pairs = _mm_unpacklo_epi16(a, a);
        _mm_storeu_si128(p, Blend4(_mm_loadu_si128(p), src16, _mm_unpacklo_epi32(pairs, pairs),
                                   _mm_unpackhi_epi32(pairs, pairs)));
    }
    CoverSpanScalar(out + k, count - k, cover + k, opaque, alpha);
}

void RowSpans(const RasterTriangle& t, int y0, int n, int clipX0, int endX1, int* firsts,
              int* ends) {
    const RasterVertex& p0 = t.p0;
    const RasterVertex& p1 = t.p1;
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 far = _mm_set1_ps(1073741824.0f);
    const __m128 nearFar = _mm_set1_ps(-1073741824.0f);
    const __m128 p0x = _mm_set1_ps(p0.x), p0y = _mm_set1_ps(p0.y);
    const __m128 p1x = _mm_set1_ps(p1.x), p1y = _mm_set1_ps(p1.y);
    const __m128 s02 = _mm_set1_ps(t.slope02), s01 = _mm_set1_ps(t.slope01),
                 s12 = _mm_set1_ps(t.slope12);
    const __m128i lo = _mm_set1_epi32(clipX0), hi = _mm_set1_epi32(endX1);
    auto ceilPixel = [&](__m128 v) {
        v = _mm_max_ps(_mm_min_ps(v, far), nearFar);
        const __m128i i = _mm_cvttps_epi32(v);
        // A lane that truncation moved down goes one up (the mask is -1).
        return _mm_sub_epi32(i, _mm_castps_si128(_mm_cmpgt_ps(v, _mm_cvtepi32_ps(i))));
    };
    for (int r = 0; r < n; r += 4) {
        const __m128 yc = _mm_add_ps(
            _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(y0 + r), _mm_set_epi32(3, 2, 1, 0))),
            half);
        const __m128 xLong = _mm_add_ps(p0x, _mm_mul_ps(_mm_sub_ps(yc, p0y), s02));
        const __m128 xUpper = _mm_add_ps(p0x, _mm_mul_ps(_mm_sub_ps(yc, p0y), s01));
        const __m128 xLower = _mm_add_ps(p1x, _mm_mul_ps(_mm_sub_ps(yc, p1y), s12));
        const __m128 upper = _mm_cmplt_ps(yc, p1y);
        const __m128 xShort = _mm_or_ps(_mm_and_ps(upper, xUpper), _mm_andnot_ps(upper, xLower));
        const __m128 left = _mm_min_ps(xShort, xLong);
        const __m128 right = _mm_max_ps(xShort, xLong);
        const __m128i first = ceilPixel(_mm_sub_ps(left, half));
        const __m128i end = ceilPixel(_mm_sub_ps(right, half));
        // max(lo, first) and min(hi, end) on 32-bit lanes.
        const __m128i firstLow = _mm_cmpgt_epi32(lo, first);
        const __m128i endHigh = _mm_cmpgt_epi32(end, hi);
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(firsts + r),
            _mm_or_si128(_mm_and_si128(firstLow, lo), _mm_andnot_si128(firstLow, first)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ends + r),
                         _mm_or_si128(_mm_and_si128(endHigh, hi), _mm_andnot_si128(endHigh, end)));
    }
}

void RowTexels(const RasterTriangle& t, int y0, int n, const int* firsts, float* tus, float* tvs) {
    const RasterVertex& p0 = t.p0;
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 p0x = _mm_set1_ps(p0.x), p0y = _mm_set1_ps(p0.y);
    const __m128 p0u = _mm_set1_ps(p0.u), p0v = _mm_set1_ps(p0.v);
    const __m128 dudx = _mm_set1_ps(t.dudx), dudy = _mm_set1_ps(t.dudy);
    const __m128 dvdx = _mm_set1_ps(t.dvdx), dvdy = _mm_set1_ps(t.dvdy);
    const __m128 tw = _mm_set1_ps(t.tw), th = _mm_set1_ps(t.th);
    for (int r = 0; r < n; r += 4) {
        const __m128 yc = _mm_add_ps(
            _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(y0 + r), _mm_set_epi32(3, 2, 1, 0))),
            half);
        const __m128 dx = _mm_sub_ps(_mm_add_ps(_mm_cvtepi32_ps(_mm_loadu_si128(
                                                    reinterpret_cast<const __m128i*>(firsts + r))),
                                                half),
                                     p0x);
        const __m128 dy = _mm_sub_ps(yc, p0y);
        _mm_storeu_ps(tus + r, _mm_mul_ps(_mm_add_ps(_mm_add_ps(p0u, _mm_mul_ps(dudx, dx)),
                                                     _mm_mul_ps(dudy, dy)),
                                          tw));
        _mm_storeu_ps(tvs + r, _mm_mul_ps(_mm_add_ps(_mm_add_ps(p0v, _mm_mul_ps(dvdx, dx)),
                                                     _mm_mul_ps(dvdy, dy)),
                                          th));
    }
}

void CopyRow(std::uint32_t* to, const std::uint32_t* from, int count, bool swap, bool stream) {
    int k = 0;
    if (stream) {
        // Up to a 16-byte boundary of the target, then four pixels a store.
        for (; k < count && (reinterpret_cast<std::uintptr_t>(to + k) & 15u) != 0; ++k) {
            to[k] = swap ? SwapRedBlue(from[k]) : from[k];
        }
        const __m128i low = _mm_set1_epi32(0xFF);
        const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
        for (; k + 4 <= count; k += 4) {
            __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k));
            if (swap) {
                p = _mm_or_si128(_mm_and_si128(p, keep),
                                 _mm_or_si128(_mm_slli_epi32(_mm_and_si128(p, low), 16),
                                              _mm_and_si128(_mm_srli_epi32(p, 16), low)));
            }
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + k), p);
        }
    } else if (!swap) {
        std::memcpy(to, from, static_cast<std::size_t>(count) * 4u);
        return;
    }
    for (; k < count; ++k) {
        to[k] = swap ? SwapRedBlue(from[k]) : from[k];
    }
}

void EndStreaming() {
    _mm_sfence();
}

#else

void CopyRow(std::uint32_t* to, const std::uint32_t* from, int count, bool swap, bool) {
    if (!swap) {
        std::memcpy(to, from, static_cast<std::size_t>(count) * 4u);
        return;
    }
    for (int k = 0; k < count; ++k) {
        to[k] = SwapRedBlue(from[k]);
    }
}

void EndStreaming() {}

void BlendSpan(std::uint32_t* out, int count, std::uint32_t opaque, std::uint32_t alpha) {
    BlendSpanScalar(out, count, opaque, alpha);
}

void CoverSpan(std::uint32_t* out, int count, const std::uint8_t* cover, std::uint32_t opaque,
               std::uint32_t alpha) {
    CoverSpanScalar(out, count, cover, opaque, alpha);
}

void RowSpans(const RasterTriangle& t, int y0, int n, int clipX0, int endX1, int* firsts,
              int* ends) {
    RowSpansScalar(t, y0, n, clipX0, endX1, firsts, ends);
}

void RowTexels(const RasterTriangle& t, int y0, int n, const int* firsts, float* tus, float* tvs) {
    RowTexelsScalar(t, y0, n, firsts, tus, tvs);
}

#endif

} // namespace platform::raster
