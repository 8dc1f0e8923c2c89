// SPDX-License-Identifier: MIT
#include "platform/render/RasterSpans.h"

#include "platform/render/RasterFixed.h"
#include "platform/render/RasterSpanForms.h"

#include <algorithm>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

#include <unistd.h>

namespace platform::raster {

// Gives the plain loops that set up a triangle's rows and fill, blend and copy pixels, and sends
// each call of the public loops through one process-wide pointer to a table of forms. The first
// call picks the table: RunnableSpanForms lists the candidates and ChooseSpanForms takes one. For
// a triangle, RowSpans has to run before RowTexels, which reads its firsts. The scalar arithmetic
// is the reference, so changing its order of operations means changing the vector forms too.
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
        // Cover 128 at alpha 128 gives Div255(16384) = 64. A faint cover can round to nothing (1
        // at alpha 100 gives 0), hence the second test for zero below.
        const std::uint32_t a = alpha == 255 ? c : Div255(c * alpha);
        if (a == 255) {
            out[k] = opaque;
        } else if (a != 0) {
            out[k] = Blend(out[k], opaque, a);
        }
    }
}

// One edge from p0 runs past every row; the other side follows the edge from p0 down to p1.y and
// the edge from p1 after it. Either may be the left one, so min and max sort them. A row that
// holds no pixel comes out with its first at or beyond its end.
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
        // A pixel belongs when its centre is at or right of the left edge and strictly left of the
        // right one: left 2.3 gives first 2, and right 5.5 gives end 5, leaving out pixel 5, whose
        // centre lies on the edge. Triangles sharing an edge thus do not both fill it.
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
        // Steps from p0 to the pixel centre along both gradients, then scales to texels: u 0, dudx
        // 1/64, dx 2.5, dy 0 and a width of 64 give 2.5.
        tus[r] = (p0.u + t.dudx * dx + t.dudy * dy) * t.tw;
        tvs[r] = (p0.v + t.dvdx * dx + t.dvdy * dy) * t.th;
    }
}

void FillSpanScalar(std::uint32_t* out, int count, std::uint32_t value, bool) {
    std::fill(out, out + count, value);
}

// The rows must not overlap, as memcpy demands. Swapping turns 0xFF112233 into 0xFF332211.
void CopyRowScalar(std::uint32_t* to, const std::uint32_t* from, int count, bool swap, bool) {
    if (!swap) {
        std::memcpy(to, from, static_cast<std::size_t>(count) * 4u);
        return;
    }
    for (int k = 0; k < count; ++k) {
        to[k] = SwapRedBlue(from[k]);
    }
}

namespace {

// Nothing to finish, since the scalar fill and copy ignore `stream`.
void EndStreamingScalar() {}

constexpr SpanForms kScalar{"scalar",        BlendSpanScalar, CoverSpanScalar, RowSpansScalar,
                            RowTexelsScalar, FillSpanScalar,  CopyRowScalar,   EndStreamingScalar};

// The forms in use, chosen at the first call. A CPU's instruction sets are
// the machine's, not a run's: one choice serves every engine in the process.
std::atomic<const SpanForms*>& Active() {
    // A static's initialiser runs once even when threads race here, so the message is printed
    // once.
    static std::atomic<const SpanForms*> active{[] {
        std::string problem;
        const SpanForms* chosen = &ChooseSpanForms(std::getenv("TILEBACK_SIMD"), problem);
        if (!problem.empty()) {
            std::cerr << "tileback: " << problem << "\n";
        }
        return chosen;
    }()};
    return active;
}

inline const SpanForms& Forms() {
    // Relaxed order orders no other memory, so a table must be complete before UseSpanForms gets
    // it.
    return *Active().load(std::memory_order_relaxed);
}

} // namespace

std::vector<const SpanForms*> RunnableSpanForms() {
    std::vector<const SpanForms*> all{&kScalar};
    for (const SpanForms* f :
         {Sse2SpanForms(), Avx2SpanForms(), Avx512SpanForms(), Simd128SpanForms()}) {
        if (f) {
            all.push_back(f);
        }
    }
    return all;
}

// Leaves `problem` untouched on success, so the caller passes it empty. Names must match exactly,
// case included.
const SpanForms& ChooseSpanForms(const char* wanted, std::string& problem) {
    const std::vector<const SpanForms*> all = RunnableSpanForms();
    if (!wanted || !*wanted) {
        // The scalar table is always listed, so back() is valid.
        return *all.back();
    }
    for (const SpanForms* f : all) {
        if (std::strcmp(f->name, wanted) == 0) {
            return *f;
        }
    }
    std::string runnable;
    for (const SpanForms* f : all) {
        runnable += std::string(runnable.empty() ? "" : ", ") + f->name;
    }
    problem = std::string("TILEBACK_SIMD=") + wanted +
              " names no drawing loops this build runs on this CPU (it runs " + runnable +
              "); drawing with " + all.back()->name;
    return *all.back();
}

const SpanForms& ActiveSpanForms() {
    return Forms();
}

void UseSpanForms(const SpanForms& forms) {
    // Keeps only the address: the table must outlive its use.
    Active().store(&forms, std::memory_order_relaxed);
}

void BlendSpan(std::uint32_t* out, int count, std::uint32_t opaque, std::uint32_t alpha) {
    Forms().blendSpan(out, count, opaque, alpha);
}

void CoverSpan(std::uint32_t* out, int count, const std::uint8_t* cover, std::uint32_t opaque,
               std::uint32_t alpha) {
    Forms().coverSpan(out, count, cover, opaque, alpha);
}

void RowSpans(const RasterTriangle& t, int y0, int n, int clipX0, int endX1, int* firsts,
              int* ends) {
    Forms().rowSpans(t, y0, n, clipX0, endX1, firsts, ends);
}

void RowTexels(const RasterTriangle& t, int y0, int n, const int* firsts, float* tus, float* tvs) {
    Forms().rowTexels(t, y0, n, firsts, tus, tvs);
}

void FillSpan(std::uint32_t* out, int count, std::uint32_t value, bool stream) {
    Forms().fillSpan(out, count, value, stream);
}

void CopyRow(std::uint32_t* to, const std::uint32_t* from, int count, bool swap, bool stream) {
    Forms().copyRow(to, from, count, swap, stream);
}

// Runs the active table's ending, so the table must not be swapped between streamed writes and
// this call.
void EndStreaming() {
    Forms().endStreaming();
}

std::size_t LastLevelCacheBytes() {
#if defined(_SC_LEVEL3_CACHE_SIZE) && defined(_SC_LEVEL2_CACHE_SIZE)
    // The kernel's word first: what this processor's cores share (a virtual
    // machine's share of a large processor, too), where the C library may
    // tell the whole chip's.
    static const std::size_t bytes = [] {
        std::size_t largest = 0;
        for (int index = 0; index < 8; ++index) {
            std::ifstream in("/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index) +
                             "/size");
            std::size_t size = 0;
            char unit = 0;
            // "36864K" reads as 36864 and 'K', giving 37748736 bytes; an index without a file
            // fails the read and is passed over.
            if (in >> size >> unit) {
                largest = std::max(largest, unit == 'K'   ? size << 10
                                            : unit == 'M' ? size << 20
                                                          : size);
            }
        }
        if (largest > 0) {
            return largest;
        }
        for (const int level : {_SC_LEVEL3_CACHE_SIZE, _SC_LEVEL2_CACHE_SIZE}) {
            // sysconf gives 0 or −1 for a size it does not know, and then the next level is tried.
            if (const long size = sysconf(level); size > 0) {
                return static_cast<std::size_t>(size);
            }
        }
        // Unknown: as large as the largest caches are.
        return std::size_t{64} << 20;
    }();
    return bytes;
#else
    return SIZE_MAX;
#endif
}

} // namespace platform::raster
