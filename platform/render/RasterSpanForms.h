// SPDX-License-Identifier: MIT
#pragma once

#include "platform/render/RasterSpans.h"

namespace platform::raster {

// Each instruction set's forms of the inner loops, from the file that holds
// them: null where this build has none or this CPU cannot run them.
const SpanForms* Sse2SpanForms();
const SpanForms* Avx2SpanForms();
const SpanForms* Simd128SpanForms();

// Red and blue changed places.
inline std::uint32_t SwapRedBlue(std::uint32_t p) {
    return (p & 0xFF00FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu);
}

} // namespace platform::raster
