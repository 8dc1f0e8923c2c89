// SPDX-License-Identifier: MIT
#pragma once

#include "platform/render/RasterSpans.h"

namespace platform::raster {

// Each instruction set's forms of the inner loops, from the file that holds
// them: null where this build has none or this CPU cannot run them.
const SpanForms* Sse2SpanForms();
const SpanForms* Avx2SpanForms();
const SpanForms* Avx512SpanForms();
const SpanForms* Simd128SpanForms();

// Runs of at least this many pixels are filled by the processor's string
// store on x86-64: on recent cores it writes whole cache lines without first
// reading the memory they overwrite, which a band's clearing, the first
// touch of its pixels in a frame larger than the caches, would otherwise
// wait for. Shorter runs cost more to start it than they gain.
constexpr int kStringStorePixels = 4096;

// Red and blue changed places.
inline std::uint32_t SwapRedBlue(std::uint32_t p) {
    return (p & 0xFF00FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu);
}

} // namespace platform::raster
