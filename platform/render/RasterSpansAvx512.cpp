// SPDX-License-Identifier: MIT
// The AVX-512 forms of the Raster's blending, filling and copying loops:
// sixteen pixels a step, compiled for that instruction set function by
// function (the build targets the plain x86-64 everywhere else) and chosen
// only where the CPU has it. What is shorter than a step, and the set-up of
// a triangle's rows (a batch of rows is shorter than two steps), goes to the
// AVX2 forms. All give the scalar forms' very bits (see RasterSpans.h).
#include "platform/render/RasterSpanForms.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#define TILEBACK_AVX512 __attribute__((target("avx2,avx512f,avx512bw")))
#endif

namespace platform::raster {

#if defined(TILEBACK_AVX512)

namespace {

// The AVX2 forms, which every CPU with AVX-512 runs too.
const SpanForms& Narrower() {
    static const SpanForms& forms = *Avx2SpanForms();
    return forms;
}

// Integer lanes are split and packed within each 128-bit quarter, as in the
// AVX2 forms: a quarter holds four pixels, its low half's steps pixels 0
// and 1 of them, its high half's pixels 2 and 3. A blended channel is
// rounded by the high half of x·257 (see RasterSpansX86.cpp).

// Sixteen pixels blended with `src16` (the colour's channels as 16-bit
// lanes) at `aLo` and `aHi` (each pixel's alpha in its four lanes, as
// unpacking the pixels lays them).
TILEBACK_AVX512 inline __m512i Blend16(__m512i dst, __m512i src16, __m512i aLo, __m512i aHi) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i full = _mm512_set1_epi16(255);
    const __m512i half = _mm512_set1_epi16(128);
    const __m512i round = _mm512_set1_epi16(257);
    __m512i lo = _mm512_unpacklo_epi8(dst, zero);
    __m512i hi = _mm512_unpackhi_epi8(dst, zero);
    lo = _mm512_add_epi16(_mm512_add_epi16(_mm512_mullo_epi16(src16, aLo),
                                           _mm512_mullo_epi16(lo, _mm512_sub_epi16(full, aLo))),
                          half);
    hi = _mm512_add_epi16(_mm512_add_epi16(_mm512_mullo_epi16(src16, aHi),
                                           _mm512_mullo_epi16(hi, _mm512_sub_epi16(full, aHi))),
                          half);
    return _mm512_packus_epi16(_mm512_mulhi_epu16(lo, round), _mm512_mulhi_epu16(hi, round));
}

TILEBACK_AVX512 void FillSpanAvx512(std::uint32_t* out, int count, std::uint32_t value,
                                    bool stream) {
    if (count < 16 || (!stream && count >= kStringStorePixels)) {
        // Short runs, and runs long enough for the string store.
        Narrower().fillSpan(out, count, value, stream);
        return;
    }
    const __m512i v = _mm512_set1_epi32(static_cast<int>(value));
    int k = 0;
    if (stream) {
        for (; k < count && (reinterpret_cast<std::uintptr_t>(out + k) & 63u) != 0; ++k) {
            out[k] = value;
        }
        for (; k + 16 <= count; k += 16) {
            _mm512_stream_si512(reinterpret_cast<__m512i*>(out + k), v);
        }
    } else {
        for (; k + 64 <= count; k += 64) {
            _mm512_storeu_si512(out + k, v);
            _mm512_storeu_si512(out + k + 16, v);
            _mm512_storeu_si512(out + k + 32, v);
            _mm512_storeu_si512(out + k + 48, v);
        }
        for (; k + 16 <= count; k += 16) {
            _mm512_storeu_si512(out + k, v);
        }
        if (k < count) {
            // The last pixels by one store that ends where the run does.
            _mm512_storeu_si512(out + count - 16, v);
            k = count;
        }
    }
    for (; k < count; ++k) {
        out[k] = value;
    }
}

TILEBACK_AVX512 void BlendSpanAvx512(std::uint32_t* out, int count, std::uint32_t opaque,
                                     std::uint32_t alpha) {
    if (alpha == 0) {
        return;
    }
    if (alpha == 255) {
        FillSpanAvx512(out, count, opaque, false);
        return;
    }
    const __m512i zero = _mm512_setzero_si512();
    const __m512i src16 = _mm512_unpacklo_epi8(_mm512_set1_epi32(static_cast<int>(opaque)), zero);
    const __m512i sa =
        _mm512_add_epi16(_mm512_mullo_epi16(src16, _mm512_set1_epi16(static_cast<short>(alpha))),
                         _mm512_set1_epi16(128));
    const __m512i ia = _mm512_set1_epi16(static_cast<short>(255 - alpha));
    const __m512i round = _mm512_set1_epi16(257);
    int k = 0;
    for (; k + 16 <= count; k += 16) {
        const __m512i dst = _mm512_loadu_si512(out + k);
        const __m512i lo =
            _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpacklo_epi8(dst, zero), ia), sa);
        const __m512i hi =
            _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpackhi_epi8(dst, zero), ia), sa);
        _mm512_storeu_si512(out + k, _mm512_packus_epi16(_mm512_mulhi_epu16(lo, round),
                                                         _mm512_mulhi_epu16(hi, round)));
    }
    if (k < count) {
        Narrower().blendSpan(out + k, count - k, opaque, alpha);
    }
}

TILEBACK_AVX512 void CoverSpanAvx512(std::uint32_t* out, int count, const std::uint8_t* cover,
                                     std::uint32_t opaque, std::uint32_t alpha) {
    const __m512i src16 =
        _mm512_unpacklo_epi8(_mm512_set1_epi32(static_cast<int>(opaque)), _mm512_setzero_si512());
    const __m256i alpha16 = _mm256_set1_epi16(static_cast<short>(alpha));
    const __m256i half = _mm256_set1_epi16(128);
    const __m256i round = _mm256_set1_epi16(257);
    // Where each 16-bit lane of aLo and aHi takes its pixel's alpha from:
    // quarter q holds pixels 4q..4q+3, aLo's pixels 4q and 4q+1 (four lanes
    // each), aHi's 4q+2 and 4q+3.
    alignas(64) static constexpr std::int16_t kLo[32] = {0, 0, 0,  0,  1,  1,  1,  1,  4,  4, 4,
                                                         4, 5, 5,  5,  5,  8,  8,  8,  8,  9, 9,
                                                         9, 9, 12, 12, 12, 12, 13, 13, 13, 13};
    alignas(64) static constexpr std::int16_t kHi[32] = {2,  2,  2,  2,  3,  3,  3,  3,  6,  6,  6,
                                                         6,  7,  7,  7,  7,  10, 10, 10, 10, 11, 11,
                                                         11, 11, 14, 14, 14, 14, 15, 15, 15, 15};
    const __m512i lo = _mm512_load_si512(kLo);
    const __m512i hi = _mm512_load_si512(kHi);
    int k = 0;
    for (; k + 16 <= count; k += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cover + k));
        if (_mm_testz_si128(sixteen, sixteen)) {
            continue;
        }
        // The pixels' alphas, cover · alpha / 255 rounded, in lanes 0..15.
        const __m256i a = _mm256_mulhi_epu16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(sixteen), alpha16), half),
            round);
        // (Lanes 16..31 are left as they come: no pixel takes them.)
        const __m512i all = _mm512_castsi256_si512(a);
        _mm512_storeu_si512(out + k, Blend16(_mm512_loadu_si512(out + k), src16,
                                             _mm512_permutexvar_epi16(lo, all),
                                             _mm512_permutexvar_epi16(hi, all)));
    }
    if (k < count) {
        Narrower().coverSpan(out + k, count - k, cover + k, opaque, alpha);
    }
}

// Red and blue change places by a byte shuffle within each 128-bit quarter.
TILEBACK_AVX512 void CopyRowAvx512(std::uint32_t* to, const std::uint32_t* from, int count,
                                   bool swap, bool stream) {
    if ((!swap && !stream) || count < 16) {
        Narrower().copyRow(to, from, count, swap, stream);
        return;
    }
    int k = 0;
    if (stream) {
        for (; k < count && (reinterpret_cast<std::uintptr_t>(to + k) & 63u) != 0; ++k) {
            to[k] = swap ? SwapRedBlue(from[k]) : from[k];
        }
    }
    // Bytes 2, 1, 0, 3 of each pixel, in every quarter.
    const __m512i order = _mm512_set4_epi32(0x0F0C0D0E, 0x0B08090A, 0x07040506, 0x03000102);
    for (; k + 16 <= count; k += 16) {
        __m512i p = _mm512_loadu_si512(from + k);
        if (swap) {
            p = _mm512_shuffle_epi8(p, order);
        }
        if (stream) {
            _mm512_stream_si512(reinterpret_cast<__m512i*>(to + k), p);
        } else {
            _mm512_storeu_si512(to + k, p);
        }
    }
    for (; k < count; ++k) {
        to[k] = swap ? SwapRedBlue(from[k]) : from[k];
    }
}

void RowSpansAvx512(const RasterTriangle& t, int y0, int n, int clipX0, int endX1, int* firsts,
                    int* ends) {
    Narrower().rowSpans(t, y0, n, clipX0, endX1, firsts, ends);
}

void RowTexelsAvx512(const RasterTriangle& t, int y0, int n, const int* firsts, float* tus,
                     float* tvs) {
    Narrower().rowTexels(t, y0, n, firsts, tus, tvs);
}

void EndStreamingAvx512() {
    _mm_sfence();
}

constexpr SpanForms kAvx512{"avx512",        BlendSpanAvx512, CoverSpanAvx512, RowSpansAvx512,
                            RowTexelsAvx512, FillSpanAvx512,  CopyRowAvx512,   EndStreamingAvx512};

} // namespace

const SpanForms* Avx512SpanForms() {
    // The CPU's and the operating system's word (it keeps the wide registers).
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   Avx2SpanForms()
               ? &kAvx512
               : nullptr;
}

#else

const SpanForms* Avx512SpanForms() {
    return nullptr;
}

#endif

} // namespace platform::raster
