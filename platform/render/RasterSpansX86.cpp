// SPDX-License-Identifier: MIT
// The x86-64 forms of the Raster's inner loops: SSE2, which every x86-64 has,
// and AVX2, compiled for that instruction set function by function (the
// build targets the plain x86-64 everywhere else) and chosen only where the
// CPU has it. Both give the scalar forms' very bits (see RasterSpans.h).
#include "platform/render/RasterSpanForms.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
// Also serves as the switch for this part: without it the two lookups at the end return nullptr. A
// function marked with it may hold AVX2 instructions anywhere, so it must be reached only through
// the table that Avx2SpanForms hands out after its check.
#define TILEBACK_AVX2 __attribute__((target("avx2")))
#endif

namespace platform::raster {

#if defined(TILEBACK_AVX2)

namespace {

// Fills by the string store (see kStringStorePixels).
inline void StringStore(std::uint32_t* out, int count, std::uint32_t value) {
    // The count register is 64 bits wide, so a negative count would turn into a huge one; both
    // callers come here only with counts of at least kStringStorePixels.
    std::size_t n = static_cast<std::size_t>(count);
    // The instruction advances the pointer and counts the counter down to zero, hence the in-out
    // operands. The "memory" clobber tells the compiler that the pixels have changed, which it
    // cannot see from the operands.
    asm volatile("rep stosl" : "+D"(out), "+c"(n) : "a"(value) : "memory");
}

// ---- SSE2: four pixels, or four rows, a step.
//
// A blended channel x = s·a + d·(255 − a) + 128 (below 2^16) becomes
// (x + (x >> 8)) >> 8, which for every such x is x·257 >> 16: the high
// half of one unsigned 16-bit multiply.

// Four pixels blended with the colour `src16` (its channels as 16-bit
// lanes, two pixels' worth) at the alphas `aLo` (pixels 0 and 1, each alpha
// in its pixel's four lanes) and `aHi` (pixels 2 and 3).
inline __m128i Blend4(__m128i dst, __m128i src16, __m128i aLo, __m128i aHi) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(128);
    // Interleaving with zero widens each byte to 16 bits: pixels 0 and 1 land in `lo`, 2 and 3 in
    // `hi`, the same split as aLo and aHi.
    __m128i lo = _mm_unpacklo_epi8(dst, zero);
    __m128i hi = _mm_unpackhi_epi8(dst, zero);
    // s·a + d·(255 − a) + 128 stays below 2^16: 255·255 + 128.
    lo = _mm_add_epi16(
        _mm_add_epi16(_mm_mullo_epi16(src16, aLo), _mm_mullo_epi16(lo, _mm_sub_epi16(full, aLo))),
        half);
    hi = _mm_add_epi16(
        _mm_add_epi16(_mm_mullo_epi16(src16, aHi), _mm_mullo_epi16(hi, _mm_sub_epi16(full, aHi))),
        half);
    // For s = 200, a = 128, d = 100 the lane holds 25600 + 12700 + 128 = 38428, and 38428·257 >>
    // 16 is 150, the rounded value of 38300 / 255.
    lo = _mm_mulhi_epu16(lo, _mm_set1_epi16(257));
    hi = _mm_mulhi_epu16(hi, _mm_set1_epi16(257));
    // The largest lane, 65153, comes out as 255, so the saturation of this pack never alters a
    // value.
    return _mm_packus_epi16(lo, hi);
}

// Four pixels blended at one alpha: `sa` is s·a + 128 for each channel (the
// same for every pixel) and `ia` 255 − a, so a channel costs one multiply.
inline __m128i BlendAtOne4(__m128i dst, __m128i sa, __m128i ia) {
    const __m128i zero = _mm_setzero_si128();
    // A product is at most 255·255 = 65025, so the low 16 bits that mullo keeps are the whole of
    // it, and adding `sa` with its 128 still does not overflow.
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), ia), sa);
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), ia), sa);
    lo = _mm_mulhi_epu16(lo, _mm_set1_epi16(257));
    hi = _mm_mulhi_epu16(hi, _mm_set1_epi16(257));
    return _mm_packus_epi16(lo, hi);
}

// Expects alpha in 0..255. The two early exits only save work: the formula itself gives back d at
// alpha 0 and s at alpha 255. All four bytes of a pixel go through the same blend, so a target
// whose top byte is 255 keeps it when that of `opaque` is 255 too.
void BlendSpanSse2(std::uint32_t* out, int count, std::uint32_t opaque, std::uint32_t alpha) {
    if (alpha == 0) {
        return;
    }
    if (alpha == 255) {
        for (int k = 0; k < count; ++k) {
            out[k] = opaque;
        }
        return;
    }
    // The colour's four bytes become four 16-bit lanes, repeated for a second pixel, so one
    // register serves both the low and the high pair of a step.
    const __m128i src16 =
        _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(opaque)), _mm_setzero_si128());
    const __m128i a = _mm_set1_epi16(static_cast<short>(alpha));
    // This part of the sum does not depend on the target, so it is worked out once for the span,
    // with the rounding 128 already in it.
    const __m128i sa = _mm_add_epi16(_mm_mullo_epi16(src16, a), _mm_set1_epi16(128));
    const __m128i ia = _mm_set1_epi16(static_cast<short>(255 - alpha));
    int k = 0;
    // Only whole groups of four are taken, so nothing past `count` is read or written. The
    // unaligned load and store are needed because a span may start at any pixel.
    for (; k + 4 <= count; k += 4) {
        __m128i* p = reinterpret_cast<__m128i*>(out + k);
        _mm_storeu_si128(p, BlendAtOne4(_mm_loadu_si128(p), sa, ia));
    }
    // The last zero to three pixels: a count of 10 makes two steps above and leaves pixels 8 and 9
    // to the scalar Blend, which must round the same way or a seam would show.
    for (; k < count; ++k) {
        out[k] = Blend(out[k], opaque, alpha);
    }
}

// Blends one colour through a row of coverage bytes, one byte a pixel, each scaled by `alpha`
// before it is used as that pixel's own alpha.
void CoverSpanSse2(std::uint32_t* out, int count, const std::uint8_t* cover, std::uint32_t opaque,
                   std::uint32_t alpha) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i src16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(opaque)), zero);
    const __m128i alpha16 = _mm_set1_epi16(static_cast<short>(alpha));
    const __m128i half = _mm_set1_epi16(128);
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        std::uint32_t four = 0;
        // memcpy reads the four bytes without asking for any alignment of `cover`; together they
        // also make one integer to test for zero.
        std::memcpy(&four, cover + k, 4);
        // Zero coverage would blend each pixel back to itself, so skipping the group changes
        // nothing and spares reading and writing the target.
        if (four == 0) {
            continue;
        }
        __m128i* p = reinterpret_cast<__m128i*>(out + k);
        // The pixels' alphas: cover · alpha / 255, rounded (cover itself at
        // alpha 255), in lanes 0..3.
        __m128i a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), zero);
        // For cover 128 and alpha 200 this is (25600 + 128)·257 >> 16 = 100. The rounding happens
        // here once and again in Blend4, so the two steps cannot be merged without changing bits.
        a = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(a, alpha16), half), _mm_set1_epi16(257));
        // Doubling twice spreads the alphas: a0 a0 a1 a1 a2 a2 a3 a3 first, then a0 four times and
        // a1 four times for the low pair, a2 and a3 likewise for the high pair.
        const __m128i pairs = _mm_unpacklo_epi16(a, a);
        _mm_storeu_si128(p, Blend4(_mm_loadu_si128(p), src16, _mm_unpacklo_epi32(pairs, pairs),
                                   _mm_unpackhi_epi32(pairs, pairs)));
    }
    // Takes the zero to three pixels left over; target and coverage must move on by the same k to
    // stay matched.
    CoverSpanScalar(out + k, count - k, cover + k, opaque, alpha);
}

// Finds for each of n rows from y0 the half-open pixel range the triangle covers, cut to [clipX0,
// endX1). An end at or below its first means the row has no pixels. Results are stored four at a
// time, so both arrays need room for n rounded up to a multiple of four: n = 5 writes eight
// entries.
void RowSpansSse2(const RasterTriangle& t, int y0, int n, int clipX0, int endX1, int* firsts,
                  int* ends) {
    const RasterVertex& p0 = t.p0;
    const RasterVertex& p1 = t.p1;
    const __m128 half = _mm_set1_ps(0.5f);
    // An edge close to level can give an x beyond the range of an int, for which the conversion
    // returns the lowest int whatever the sign. Clamping to ±2^30 first keeps far right on the
    // right, and both limits are exact as floats.
    const __m128 far = _mm_set1_ps(1073741824.0f);
    const __m128 nearFar = _mm_set1_ps(-1073741824.0f);
    const __m128 p0x = _mm_set1_ps(p0.x), p0y = _mm_set1_ps(p0.y);
    const __m128 p1x = _mm_set1_ps(p1.x), p1y = _mm_set1_ps(p1.y);
    const __m128 s02 = _mm_set1_ps(t.slope02), s01 = _mm_set1_ps(t.slope01),
                 s12 = _mm_set1_ps(t.slope12);
    const __m128i lo = _mm_set1_epi32(clipX0), hi = _mm_set1_epi32(endX1);
    auto ceilPixel = [&](__m128 v) {
        // The operand order matters: when either operand is NaN, the minimum returns its second
        // one, so a NaN becomes 2^30 rather than reaching the conversion.
        v = _mm_max_ps(_mm_min_ps(v, far), nearFar);
        const __m128i i = _mm_cvttps_epi32(v);
        // A lane that truncation moved down goes one up (the mask is -1).
        return _mm_sub_epi32(i, _mm_castps_si128(_mm_cmpgt_ps(v, _mm_cvtepi32_ps(i))));
    };
    for (int r = 0; r < n; r += 4) {
        // Rows are sampled at their centres, y + 0.5. _mm_set_epi32 names the highest lane first,
        // so lane 0 is row y0 + r, in the order the results are stored.
        const __m128 yc = _mm_add_ps(
            _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(y0 + r), _mm_set_epi32(3, 2, 1, 0))),
            half);
        // Each x is computed straight from a vertex and not stepped from the row before, so a
        // row's result does not depend on where its batch began.
        const __m128 xLong = _mm_add_ps(p0x, _mm_mul_ps(_mm_sub_ps(yc, p0y), s02));
        const __m128 xUpper = _mm_add_ps(p0x, _mm_mul_ps(_mm_sub_ps(yc, p0y), s01));
        const __m128 xLower = _mm_add_ps(p1x, _mm_mul_ps(_mm_sub_ps(yc, p1y), s12));
        // Rows with centres above p1 follow the edge from p0 to p1, the others the edge from p1
        // on. Both are computed in every lane and the mask drops the one that does not apply.
        const __m128 upper = _mm_cmplt_ps(yc, p1y);
        const __m128 xShort = _mm_or_ps(_mm_and_ps(upper, xUpper), _mm_andnot_ps(upper, xLower));
        // The long edge may lie on either side of the short ones, so each row sorts its two
        // crossings.
        const __m128 left = _mm_min_ps(xShort, xLong);
        const __m128 right = _mm_max_ps(xShort, xLong);
        // A pixel belongs to the row when its centre is at or right of `left` and strictly left of
        // `right`. With left 2.3 and right 5.5, first is ceil(1.8) = 2 and end is ceil(5.0) = 5;
        // pixel 5, centred exactly on the right edge, is left to a neighbour that shares that
        // edge.
        const __m128i first = ceilPixel(_mm_sub_ps(left, half));
        const __m128i end = ceilPixel(_mm_sub_ps(right, half));
        // max(lo, first) and min(hi, end) on 32-bit lanes.
        const __m128i firstLow = _mm_cmpgt_epi32(lo, first);
        // SSE2 lacks signed 32-bit minimum and maximum, so a comparison mask chooses between the
        // two values.
        const __m128i endHigh = _mm_cmpgt_epi32(end, hi);
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(firsts + r),
            _mm_or_si128(_mm_and_si128(firstLow, lo), _mm_andnot_si128(firstLow, first)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ends + r),
                         _mm_or_si128(_mm_and_si128(endHigh, hi), _mm_andnot_si128(endHigh, end)));
    }
}

// Gives the texture position, in texels, at the centre of each row's first pixel. It reads
// `firsts`, so RowSpans must have filled that array before, and it reads and writes in fours with
// the same need for room past n.
void RowTexelsSse2(const RasterTriangle& t, int y0, int n, const int* firsts, float* tus,
                   float* tvs) {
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
        // The distance starts from the clipped first pixel, so a row cut off at the left still
        // begins at the right texel.
        const __m128 dx = _mm_sub_ps(_mm_add_ps(_mm_cvtepi32_ps(_mm_loadu_si128(
                                                    reinterpret_cast<const __m128i*>(firsts + r))),
                                                half),
                                     p0x);
        const __m128 dy = _mm_sub_ps(yc, p0y);
        // The grouping of these sums and products is part of the result: floating-point addition
        // rounds at each step, and another order could differ from the scalar form in the last
        // bits.
        _mm_storeu_ps(tus + r, _mm_mul_ps(_mm_add_ps(_mm_add_ps(p0u, _mm_mul_ps(dudx, dx)),
                                                     _mm_mul_ps(dudy, dy)),
                                          tw));
        _mm_storeu_ps(tvs + r, _mm_mul_ps(_mm_add_ps(_mm_add_ps(p0v, _mm_mul_ps(dvdx, dx)),
                                                     _mm_mul_ps(dvdy, dy)),
                                          th));
    }
}

// Copies a row, exchanging red and blue if `swap`, past the cache if `stream`. Source and target
// must not overlap, as the plain case is a memcpy.
void CopyRowSse2(std::uint32_t* to, const std::uint32_t* from, int count, bool swap, bool stream) {
    if (!swap && !stream) {
        std::memcpy(to, from, static_cast<std::size_t>(count) * 4u);
        return;
    }
    int k = 0;
    if (stream) {
        // Up to a 16-byte boundary of the target, then four pixels a store.
        for (; k < count && (reinterpret_cast<std::uintptr_t>(to + k) & 15u) != 0; ++k) {
            to[k] = swap ? SwapRedBlue(from[k]) : from[k];
        }
    }
    const __m128i low = _mm_set1_epi32(0xFF);
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
    for (; k + 4 <= count; k += 4) {
        __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k));
        if (swap) {
            // Bytes 1 and 3 stay, bytes 0 and 2 trade places: 0xAABBCCDD becomes 0xAADDCCBB.
            p = _mm_or_si128(_mm_and_si128(p, keep),
                             _mm_or_si128(_mm_slli_epi32(_mm_and_si128(p, low), 16),
                                          _mm_and_si128(_mm_srli_epi32(p, 16), low)));
        }
        if (stream) {
            // These stores bypass the cache and are weakly ordered, so the caller must end its
            // streamed rows with EndStreamingSse2 before telling another thread that the pixels
            // are ready.
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + k), p);
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), p);
        }
    }
    for (; k < count; ++k) {
        to[k] = swap ? SwapRedBlue(from[k]) : from[k];
    }
}

// The fence makes earlier streaming stores visible before any later store. It works the same for
// 16-byte and 32-byte stores, so both tables use it; once after a batch of rows is enough.
void EndStreamingSse2() {
    _mm_sfence();
}

// Long plain fills go to the string store, short ones to std::fill, and streamed ones to aligned
// 16-byte stores whatever their length.
void FillSpanSse2(std::uint32_t* out, int count, std::uint32_t value, bool stream) {
    if (!stream && count >= kStringStorePixels) {
        StringStore(out, count, value);
        return;
    }
    int k = 0;
    if (stream) {
        for (; k < count && (reinterpret_cast<std::uintptr_t>(out + k) & 15u) != 0; ++k) {
            out[k] = value;
        }
        const __m128i v = _mm_set1_epi32(static_cast<int>(value));
        for (; k + 4 <= count; k += 4) {
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + k), v);
        }
    }
    // Does the whole span when not streaming, and the last zero to three pixels when streaming,
    // since k has moved on by then.
    std::fill(out + k, out + count, value);
}

// ---- AVX2: eight pixels, or eight rows, a step. Integer lanes are split
// and packed within each 128-bit half, as AVX2 does, so a 256-bit blend is
// two SSE2 blends side by side: pixels 0-3 in the low half's steps, 4-7 in
// the high half's.

// Eight pixels blended with `src16` (the colour's channels as 16-bit lanes,
// two pixels' worth a half) at `aLo` (pixels 0, 1 | 4, 5: each alpha in its
// pixel's four lanes) and `aHi` (pixels 2, 3 | 6, 7).
TILEBACK_AVX2 inline __m256i Blend8(__m256i dst, __m256i src16, __m256i aLo, __m256i aHi) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i half = _mm256_set1_epi16(128);
    // Unpacking works inside each half, which is why `lo` holds pixels 0, 1 and 4, 5 rather than 0
    // to 3.
    __m256i lo = _mm256_unpacklo_epi8(dst, zero);
    __m256i hi = _mm256_unpackhi_epi8(dst, zero);
    lo = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(src16, aLo),
                                           _mm256_mullo_epi16(lo, _mm256_sub_epi16(full, aLo))),
                          half);
    hi = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(src16, aHi),
                                           _mm256_mullo_epi16(hi, _mm256_sub_epi16(full, aHi))),
                          half);
    lo = _mm256_mulhi_epu16(lo, _mm256_set1_epi16(257));
    hi = _mm256_mulhi_epu16(hi, _mm256_set1_epi16(257));
    // The pack also works inside each half and so undoes the unpacking exactly; no lane
    // permutation is needed to put the pixels back in order.
    return _mm256_packus_epi16(lo, hi);
}

// Eight pixels blended at one alpha, as BlendAtOne4.
TILEBACK_AVX2 inline __m256i BlendAtOne8(__m256i dst, __m256i sa, __m256i ia) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dst, zero), ia), sa);
    __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dst, zero), ia), sa);
    lo = _mm256_mulhi_epu16(lo, _mm256_set1_epi16(257));
    hi = _mm256_mulhi_epu16(hi, _mm256_set1_epi16(257));
    return _mm256_packus_epi16(lo, hi);
}

TILEBACK_AVX2 void FillSpanAvx2(std::uint32_t* out, int count, std::uint32_t value, bool stream) {
    if (!stream && count >= kStringStorePixels) {
        StringStore(out, count, value);
        return;
    }
    const __m256i v = _mm256_set1_epi32(static_cast<int>(value));
    int k = 0;
    if (stream) {
        // The 32-byte streaming store needs a 32-byte boundary, so up to seven pixels go singly
        // first.
        for (; k < count && (reinterpret_cast<std::uintptr_t>(out + k) & 31u) != 0; ++k) {
            out[k] = value;
        }
        for (; k + 8 <= count; k += 8) {
            _mm256_stream_si256(reinterpret_cast<__m256i*>(out + k), v);
        }
    } else {
        // Four stores a round cut the loop's overhead. A count of 45, if below the string store's
        // threshold, takes one round of 32, one step of 8 and five single pixels.
        for (; k + 32 <= count; k += 32) {
            __m256i* p = reinterpret_cast<__m256i*>(out + k);
            _mm256_storeu_si256(p, v);
            _mm256_storeu_si256(p + 1, v);
            _mm256_storeu_si256(p + 2, v);
            _mm256_storeu_si256(p + 3, v);
        }
        for (; k + 8 <= count; k += 8) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), v);
        }
    }
    for (; k < count; ++k) {
        out[k] = value;
    }
}

TILEBACK_AVX2 void BlendSpanAvx2(std::uint32_t* out, int count, std::uint32_t opaque,
                                 std::uint32_t alpha) {
    if (alpha == 0) {
        return;
    }
    if (alpha == 255) {
        // Full alpha is a plain fill. It passes false for `stream` because a blend has no such
        // request from its caller.
        FillSpanAvx2(out, count, opaque, false);
        return;
    }
    const __m256i src16 =
        _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(opaque)), _mm256_setzero_si256());
    const __m256i sa =
        _mm256_add_epi16(_mm256_mullo_epi16(src16, _mm256_set1_epi16(static_cast<short>(alpha))),
                         _mm256_set1_epi16(128));
    const __m256i ia = _mm256_set1_epi16(static_cast<short>(255 - alpha));
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        __m256i* p = reinterpret_cast<__m256i*>(out + k);
        _mm256_storeu_si256(p, BlendAtOne8(_mm256_loadu_si256(p), sa, ia));
    }
    for (; k < count; ++k) {
        out[k] = Blend(out[k], opaque, alpha);
    }
}

TILEBACK_AVX2 void CoverSpanAvx2(std::uint32_t* out, int count, const std::uint8_t* cover,
                                 std::uint32_t opaque, std::uint32_t alpha) {
    const __m256i src16 =
        _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(opaque)), _mm256_setzero_si256());
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha16 = _mm_set1_epi16(static_cast<short>(alpha));
    const __m128i half = _mm_set1_epi16(128);
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, cover + k, 8);
        // All eight coverages must be zero to skip here; a group with one covered pixel is blended
        // whole, its other pixels coming back unchanged.
        if (eight == 0) {
            continue;
        }
        __m256i* p = reinterpret_cast<__m256i*>(out + k);
        // The pixels' alphas, cover · alpha / 255 rounded, in lanes 0..7;
        // then each in its pixel's four lanes, in the halves Blend8 takes.
        __m128i a = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(eight)), zero);
        a = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(a, alpha16), half), _mm_set1_epi16(257));
        // pairs0 carries alphas 0 to 3 and pairs1 alphas 4 to 7, each twice. The low half of aLo
        // then gets a0, a1 and its high half a4, a5, while aHi gets a2, a3 and a6, a7, matching
        // how Blend8 unpacks its pixels.
        const __m128i pairs0 = _mm_unpacklo_epi16(a, a);
        const __m128i pairs1 = _mm_unpackhi_epi16(a, a);
        const __m256i aLo =
            _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi32(pairs0, pairs0)),
                                    _mm_unpacklo_epi32(pairs1, pairs1), 1);
        const __m256i aHi =
            _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpackhi_epi32(pairs0, pairs0)),
                                    _mm_unpackhi_epi32(pairs1, pairs1), 1);
        _mm256_storeu_si256(p, Blend8(_mm256_loadu_si256(p), src16, aLo, aHi));
    }
    // Up to seven pixels remain: for a count of 15, eight are done here, four in the SSE2 form and
    // three in the scalar one it calls.
    CoverSpanSse2(out + k, count - k, cover + k, opaque, alpha);
}

// ceil(v) for v within an int, as CeilPixel, eight lanes.
TILEBACK_AVX2 inline __m256i CeilPixel8(__m256 v) {
    // Operands stand in the same order as in the SSE2 form, so a NaN ends at 2^30 here too.
    v = _mm256_max_ps(_mm256_min_ps(v, _mm256_set1_ps(1073741824.0f)),
                      _mm256_set1_ps(-1073741824.0f));
    const __m256i i = _mm256_cvttps_epi32(v);
    // A lane that truncation moved down goes one up (the mask is -1).
    return _mm256_sub_epi32(
        i, _mm256_castps_si256(_mm256_cmp_ps(v, _mm256_cvtepi32_ps(i), _CMP_GT_OQ)));
}

// The centres of rows y to y + 7. The integers are added before the conversion, so no rounding
// error builds up from lane to lane.
TILEBACK_AVX2 inline __m256 RowCentres8(int y) {
    return _mm256_add_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(
                             _mm256_set1_epi32(y), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))),
                         _mm256_set1_ps(0.5f));
}

TILEBACK_AVX2 void RowSpansAvx2(const RasterTriangle& t, int y0, int n, int clipX0, int endX1,
                                int* firsts, int* ends) {
    const RasterVertex& p0 = t.p0;
    const RasterVertex& p1 = t.p1;
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 p0x = _mm256_set1_ps(p0.x), p0y = _mm256_set1_ps(p0.y);
    const __m256 p1x = _mm256_set1_ps(p1.x), p1y = _mm256_set1_ps(p1.y);
    const __m256 s02 = _mm256_set1_ps(t.slope02), s01 = _mm256_set1_ps(t.slope01),
                 s12 = _mm256_set1_ps(t.slope12);
    const __m256i lo = _mm256_set1_epi32(clipX0), hi = _mm256_set1_epi32(endX1);
    int r = 0;
    // Only full groups of eight run here, unlike the SSE2 loop, which rounds its last group up.
    for (; r + 8 <= n; r += 8) {
        const __m256 yc = RowCentres8(y0 + r);
        const __m256 xLong = _mm256_add_ps(p0x, _mm256_mul_ps(_mm256_sub_ps(yc, p0y), s02));
        const __m256 xUpper = _mm256_add_ps(p0x, _mm256_mul_ps(_mm256_sub_ps(yc, p0y), s01));
        const __m256 xLower = _mm256_add_ps(p1x, _mm256_mul_ps(_mm256_sub_ps(yc, p1y), s12));
        // blendv takes its second operand where the mask is set, so xUpper is for rows whose
        // centre is above p1; a centre level with p1 takes xLower.
        const __m256 xShort = _mm256_blendv_ps(xLower, xUpper, _mm256_cmp_ps(yc, p1y, _CMP_LT_OQ));
        const __m256 left = _mm256_min_ps(xShort, xLong);
        const __m256 right = _mm256_max_ps(xShort, xLong);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(firsts + r),
                            _mm256_max_epi32(lo, CeilPixel8(_mm256_sub_ps(left, half))));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(ends + r),
                            _mm256_min_epi32(hi, CeilPixel8(_mm256_sub_ps(right, half))));
    }
    // For n = 13, eight rows are done above and the SSE2 form writes eight more entries for the
    // last five, 16 in all. As r is a multiple of eight, room for n rounded up to four is still
    // enough.
    if (r < n) {
        // The last rows, four at a time, in the arrays' room.
        RowSpansSse2(t, y0 + r, n - r, clipX0, endX1, firsts + r, ends + r);
    }
}

TILEBACK_AVX2 void RowTexelsAvx2(const RasterTriangle& t, int y0, int n, const int* firsts,
                                 float* tus, float* tvs) {
    const RasterVertex& p0 = t.p0;
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 p0x = _mm256_set1_ps(p0.x), p0y = _mm256_set1_ps(p0.y);
    const __m256 p0u = _mm256_set1_ps(p0.u), p0v = _mm256_set1_ps(p0.v);
    const __m256 dudx = _mm256_set1_ps(t.dudx), dudy = _mm256_set1_ps(t.dudy);
    const __m256 dvdx = _mm256_set1_ps(t.dvdx), dvdy = _mm256_set1_ps(t.dvdy);
    const __m256 tw = _mm256_set1_ps(t.tw), th = _mm256_set1_ps(t.th);
    int r = 0;
    for (; r + 8 <= n; r += 8) {
        const __m256 yc = RowCentres8(y0 + r);
        const __m256 dx =
            _mm256_sub_ps(_mm256_add_ps(_mm256_cvtepi32_ps(_mm256_loadu_si256(
                                            reinterpret_cast<const __m256i*>(firsts + r))),
                                        half),
                          p0x);
        const __m256 dy = _mm256_sub_ps(yc, p0y);
        // Multiplication and addition stay separate instructions: a fused multiply-add rounds once
        // instead of twice and would break the match with the other forms.
        _mm256_storeu_ps(tus + r,
                         _mm256_mul_ps(_mm256_add_ps(_mm256_add_ps(p0u, _mm256_mul_ps(dudx, dx)),
                                                     _mm256_mul_ps(dudy, dy)),
                                       tw));
        _mm256_storeu_ps(tvs + r,
                         _mm256_mul_ps(_mm256_add_ps(_mm256_add_ps(p0v, _mm256_mul_ps(dvdx, dx)),
                                                     _mm256_mul_ps(dvdy, dy)),
                                       th));
    }
    // Row number and all three arrays move on together by r, so entry r still belongs to row y0 +
    // r.
    if (r < n) {
        RowTexelsSse2(t, y0 + r, n - r, firsts + r, tus + r, tvs + r);
    }
}

// Red and blue change places by a byte shuffle within each 128-bit half.
TILEBACK_AVX2 void CopyRowAvx2(std::uint32_t* to, const std::uint32_t* from, int count, bool swap,
                               bool stream) {
    if (!swap && !stream) {
        std::memcpy(to, from, static_cast<std::size_t>(count) * 4u);
        return;
    }
    int k = 0;
    if (stream) {
        for (; k < count && (reinterpret_cast<std::uintptr_t>(to + k) & 31u) != 0; ++k) {
            to[k] = swap ? SwapRedBlue(from[k]) : from[k];
        }
    }
    // Each entry names the source byte for that position: 2, 1, 0, 3 swaps the outer two of the
    // first three and keeps the fourth. The indices start again at 0 for the second sixteen
    // because the shuffle cannot reach across halves.
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2,
                                           1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    for (; k + 8 <= count; k += 8) {
        __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + k));
        if (swap) {
            p = _mm256_shuffle_epi8(p, order);
        }
        if (stream) {
            _mm256_stream_si256(reinterpret_cast<__m256i*>(to + k), p);
        } else {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + k), p);
        }
    }
    for (; k < count; ++k) {
        to[k] = swap ? SwapRedBlue(from[k]) : from[k];
    }
}

// The entries are positional and must follow the order of SpanForms' fields. The tables have
// static storage, so a pointer to one stays valid for the whole run.
constexpr SpanForms kSse2{"sse2",        BlendSpanSse2, CoverSpanSse2, RowSpansSse2,
                          RowTexelsSse2, FillSpanSse2,  CopyRowSse2,   EndStreamingSse2};
constexpr SpanForms kAvx2{"avx2",        BlendSpanAvx2, CoverSpanAvx2, RowSpansAvx2,
                          RowTexelsAvx2, FillSpanAvx2,  CopyRowAvx2,   EndStreamingSse2};

} // namespace

// No check of the CPU is needed, as SSE2 belongs to the x86-64 baseline this branch is built for.
const SpanForms* Sse2SpanForms() {
    return &kSse2;
}

// Returns nullptr on a CPU without AVX2, so the caller needs another form to fall back on.
const SpanForms* Avx2SpanForms() {
    // The CPU's and the operating system's word (it keeps the wide registers).
    return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr;
}

#else

// On other targets both lookups still exist and answer nullptr, so callers need no conditional
// code of their own.
const SpanForms* Sse2SpanForms() {
    return nullptr;
}

const SpanForms* Avx2SpanForms() {
    return nullptr;
}

#endif

} // namespace platform::raster
