// SPDX-License-Identifier: MIT
#include "platform/render/Raster.h"

#include "platform/render/RasterFixed.h"
#include "platform/render/RasterSpans.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

using raster::Blend;
using raster::Div255;
using raster::Fixed;

// `count` pixels of the plain colour `opaque` at `alpha`.
inline void PlainSpan(std::uint32_t* out, int count, std::uint32_t opaque, std::uint32_t alpha) {
    if (alpha == 255) {
        raster::FillSpan(out, count, opaque, false);
    } else {
        raster::BlendSpan(out, count, opaque, alpha);
    }
}

inline void Put(std::uint32_t& dst, std::uint32_t opaque, std::uint32_t a) {
    if (a == 255) {
        dst = opaque;
    } else if (a != 0) {
        dst = Blend(dst, opaque, a);
    }
}

// `x` + `d` in 16.16 texel steps, wrapping rather than overflowing: the
// triangles' set-up keeps their points in range, and a point that still ran
// out (rounding at a sliver's end) reads a clamped texel, never undefined
// arithmetic.
inline std::int32_t Advance(std::int32_t x, std::int32_t d) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(d));
}

// A 16.16 texel point `steps` pixels on from `start`.
inline std::int32_t Step(std::int32_t start, std::int32_t step, int steps) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(start) +
                                     static_cast<std::int64_t>(step) * steps);
}

// One row of a triangle, `count` pixels from `out`, covered by a coverage
// texture: `fu`, `fv` is the texel point of the first pixel (in 16.16 fixed
// point, less half a texel), stepped by `su`, `sv` a pixel. Texels laid one
// to one (`exact`) are read from the texture row `exactRow`.
void CoverageSpan(std::uint32_t* out, int count, const RasterTexture::Level& level, std::int32_t fu,
                  std::int32_t fv, std::int32_t su, std::int32_t sv, bool exact, int exactRow,
                  std::uint32_t opaque, std::uint32_t alpha) {
    const int lw = level.width;
    const int lh = level.height;
    const std::uint8_t* cov = level.coverage.data();
    auto put = [&](std::uint32_t& dst, std::uint32_t cover) {
        if (cover != 0) {
            Put(dst, opaque, alpha == 255 ? cover : Div255(cover * alpha));
        }
    };
    if (exact) {
        // Texts, mostly: their rows are long enough to be blended a chunk
        // of pixels at a time.
        const std::uint8_t* row = cov + static_cast<std::ptrdiff_t>(exactRow) * lw;
        std::uint8_t cover[64];
        for (int k0 = 0; k0 < count; k0 += 64) {
            const int n = std::min(64, count - k0);
            for (int k = 0; k < n; ++k, fu = Advance(fu, su)) {
                cover[k] = row[std::clamp(Advance(fu, 0x8000) >> 16, 0, lw - 1)];
            }
            raster::CoverSpan(out + k0, n, cover, opaque, alpha);
        }
        return;
    }
    // Bilinear between the four texels around the point; weights in 1/256ths.
    auto bilinear = [&](int from, int to) {
        std::int32_t u = Step(fu, su, from);
        std::int32_t v = Step(fv, sv, from);
        for (int k = from; k < to; ++k, u = Advance(u, su), v = Advance(v, sv)) {
            const int tx = u >> 16;
            const int ty = v >> 16;
            const int wx = (u >> 8) & 255;
            const int wy = (v >> 8) & 255;
            const int x0 = std::clamp(tx, 0, lw - 1);
            const int x1 = std::clamp(tx + 1, 0, lw - 1);
            const std::uint8_t* r0 =
                cov + static_cast<std::ptrdiff_t>(std::clamp(ty, 0, lh - 1)) * lw;
            const std::uint8_t* r1 =
                cov + static_cast<std::ptrdiff_t>(std::clamp(ty + 1, 0, lh - 1)) * lw;
            const int top = r0[x0] * (256 - wx) + r0[x1] * wx;
            const int bottom = r1[x0] * (256 - wx) + r1[x1] * wx;
            put(out[k], static_cast<std::uint32_t>((top * (256 - wy) + bottom * wy + 32768) >> 16));
        }
    };
    if (sv != 0 || su <= 0 || level.opaqueRuns.empty()) {
        bilinear(0, count);
        return;
    }
    // Along one row pair of the texture: where all four texels sampled lie in
    // both rows' opaque run the pixel is the plain colour, and most of a
    // shape's pixels are filled so; where they all lie in both rows' empty
    // run (a ring's hole, the rows past a shape's top) nothing is drawn.
    const int ty = fv >> 16;
    const std::size_t row0 = static_cast<std::size_t>(std::clamp(ty, 0, lh - 1));
    const std::size_t row1 = static_cast<std::size_t>(std::clamp(ty + 1, 0, lh - 1));
    // Pixels k with first <= (fu + k·su) >> 16 <= last, as the texels both
    // rows share in a run: a sample's four texels then all lie in it.
    // The numerator stays below 2^32: texel < 2^9, fu >= -2^30, su <= 2^30.
    auto from = [&](std::int64_t texel) {
        const std::int64_t need = (texel << 16) - fu;
        if (need <= 0) {
            return 0;
        }
        const std::uint32_t k =
            static_cast<std::uint32_t>(need + su - 1) / static_cast<std::uint32_t>(su);
        return static_cast<int>(std::min<std::uint32_t>(k, static_cast<std::uint32_t>(count)));
    };
    auto pixels = [&](const std::vector<std::pair<int, int>>& runs) {
        const std::int64_t first = std::max(runs[row0].first, runs[row1].first);
        const std::int64_t last = std::min(runs[row0].second, runs[row1].second) - 2;
        if (last < first) {
            return std::pair<int, int>{0, 0};
        }
        const int in = from(first);
        return std::pair<int, int>{in, std::max(in, from(last + 1))};
    };
    const std::pair<int, int> empty = pixels(level.emptyRuns);
    // Samples pixels [a, b), passing over the empty ones.
    auto sampled = [&](int a, int b) {
        const int lo = std::clamp(empty.first, a, b);
        const int hi = std::clamp(empty.second, lo, b);
        bilinear(a, lo);
        bilinear(hi, b);
    };
    const auto [in, out1] = pixels(level.opaqueRuns);
    if (in == out1) {
        sampled(0, count);
        return;
    }
    sampled(0, in);
    PlainSpan(out + in, out1 - in, opaque, alpha);
    sampled(out1, count);
}

} // namespace

void Raster::Resize(int width, int height, Order order) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (attached_ || width != width_ || height != height_) {
        attached_ = false;
        width_ = width;
        height_ = height;
        stride_ = width;
        const std::size_t pixels =
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        if (pixels < own_.capacity() / 2) {
            // A frame that shrank gives its memory back (a window made huge
            // for a moment must not keep gigabytes).
            std::vector<std::uint32_t>(pixels, 0).swap(own_);
        } else {
            own_.assign(pixels, 0);
        }
        data_ = own_.data();
    }
    order_ = order;
    ClearClip();
}

void Raster::Attach(std::uint32_t* pixels, int width, int height, int stride, Order order) {
    own_ = {};
    attached_ = true;
    data_ = pixels;
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    stride_ = std::max(stride, width_);
    order_ = order;
    ClearClip();
}

std::uint32_t Raster::Pack(Rgba8 c) const {
    return PackRgba(order_ == Order::Rgba ? c : Rgba8{c.b, c.g, c.r, c.a});
}

void Raster::Clear(Rgba8 colour) {
    Clear(colour, Whole());
}

void Raster::Clear(Rgba8 colour, PixelRect area, bool stream) {
    area = area.Intersect(Whole());
    if (area.Empty()) {
        return;
    }
    const std::uint32_t packed = Pack(colour);
    if (area.x0 == 0 && area.x1 == width_ && stride_ == width_) {
        // Whole rows that follow one another in memory: one run, which the
        // fill can write a whole cache line at a time without first reading
        // what it overwrites.
        raster::FillSpan(Row(area.y0), area.Width() * area.Height(), packed, stream);
        return;
    }
    for (int y = area.y0; y < area.y1; ++y) {
        raster::FillSpan(Row(y) + area.x0, area.Width(), packed, stream);
    }
}

bool Raster::LargerThanCaches() const {
    static const std::size_t cache = raster::LastLevelCacheBytes();
    return static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height_) * 4u > cache;
}

void Raster::SetClip(int x, int y, int width, int height) {
    clip_.x0 = std::clamp(x, 0, width_);
    clip_.y0 = std::clamp(y, 0, height_);
    clip_.x1 = std::clamp(x + std::max(0, width), clip_.x0, width_);
    clip_.y1 = std::clamp(y + std::max(0, height), clip_.y0, height_);
}

void Raster::ClearClip() {
    clip_ = Whole();
}

void Raster::Triangles(RasterTexture* texture, Rgba8 colour, const RasterVertex* vertices,
                       const int* indices, std::size_t indexCount) {
    if (colour.a == 0) {
        return;
    }
    RasterTriangle triangle;
    for (std::size_t i = 0; i + 2 < indexCount; i += 3) {
        if (RasterTriangle::Make(vertices[indices[i]], vertices[indices[i + 1]],
                                 vertices[indices[i + 2]], texture, triangle)) {
            Fill(triangle, colour, clip_, clip_);
        }
    }
}

void Raster::Fill(const RasterTriangle& t, Rgba8 colour, PixelRect clip, PixelRect part) {
    clip = clip.Intersect(Whole());
    const PixelRect written = clip.Intersect(part);
    const int yBegin = std::max(written.y0, t.rowBegin);
    const int yEnd = std::min(written.y1, t.rowEnd);
    if (yBegin >= yEnd || written.x0 >= written.x1) {
        return;
    }
    const std::uint32_t opaque = Pack({colour.r, colour.g, colour.b, 255});
    const bool bgra = order_ == Order::Bgra;
    const std::uint32_t alpha = colour.a;
    const RasterTexture::Level* level = t.level;

    // Rows are set up a batch at a time (in vector lanes where there are
    // any), then their pixels are drawn.
    constexpr int kRows = 32;
    int firsts[kRows];
    int ends[kRows];
    float tus[kRows];
    float tvs[kRows];
    for (int y0 = yBegin; y0 < yEnd; y0 += kRows) {
        const int n = std::min(kRows, yEnd - y0);
        raster::RowSpans(t, y0, n, clip.x0, written.x1, firsts, ends);
        if (level) {
            raster::RowTexels(t, y0, n, firsts, tus, tvs);
        }
        for (int r = 0; r < n; ++r) {
            const int xFirst = firsts[r];
            const int xBegin = std::max(written.x0, xFirst);
            const int xEnd = ends[r];
            if (xBegin >= xEnd) {
                continue;
            }
            std::uint32_t* out = Row(y0 + r);
            if (!level) {
                PlainSpan(out + xBegin, xEnd - xBegin, opaque, alpha);
                continue;
            }
            const float tu = tus[r];
            const float tv = tvs[r];
            const int skip = xBegin - xFirst;
            if (!level->coverage.empty()) {
                std::int32_t fu = Fixed(tu - 0.5f);
                std::int32_t fv = Fixed(tv - 0.5f);
                const int exactRow =
                    t.exact ? std::clamp((fv + 0x8000) >> 16, 0, level->height - 1) : 0;
                if (skip != 0) {
                    fu = Step(fu, t.su, skip);
                    fv = Step(fv, t.sv, skip);
                }
                CoverageSpan(out + xBegin, xEnd - xBegin, *level, fu, fv, t.su, t.sv, t.exact,
                             exactRow, opaque, alpha);
            } else {
                // Image files: the nearest texel, multiplied by the colour.
                const int lw = level->width;
                const int lh = level->height;
                const std::uint32_t* rgba = level->rgba.data();
                std::int32_t fu = Step(Fixed(tu), t.su, skip);
                std::int32_t fv = Step(Fixed(tv), t.sv, skip);
                for (int x = xBegin; x < xEnd;
                     ++x, fu = Advance(fu, t.su), fv = Advance(fv, t.sv)) {
                    const int tx = std::clamp(fu >> 16, 0, lw - 1);
                    const int ty = std::clamp(fv >> 16, 0, lh - 1);
                    const std::uint32_t c = rgba[static_cast<std::ptrdiff_t>(ty) * lw + tx];
                    const std::uint32_t red = Div255((c & 0xFFu) * colour.r);
                    const std::uint32_t green = Div255(((c >> 8) & 0xFFu) * colour.g);
                    const std::uint32_t blue = Div255(((c >> 16) & 0xFFu) * colour.b);
                    const std::uint32_t lit =
                        bgra ? blue | green << 8 | red << 16 : red | green << 8 | blue << 16;
                    Put(out[x], lit | 0xFF000000u, Div255((c >> 24) * alpha));
                }
            }
        }
    }
}

void Raster::Fill(const RasterTriangle& a, const RasterTriangle& b, Rgba8 colour, PixelRect clip,
                  PixelRect part) {
    if (a.level || b.level) {
        Fill(a, colour, clip, part);
        Fill(b, colour, clip, part);
        return;
    }
    clip = clip.Intersect(Whole());
    const PixelRect written = clip.Intersect(part);
    const int yBegin = std::max(written.y0, std::min(a.rowBegin, b.rowBegin));
    const int yEnd = std::min(written.y1, std::max(a.rowEnd, b.rowEnd));
    if (yBegin >= yEnd || written.x0 >= written.x1) {
        return;
    }
    const std::uint32_t opaque = Pack({colour.r, colour.g, colour.b, 255});
    const std::uint32_t alpha = colour.a;
    constexpr int kRows = 32;
    int firstsA[kRows];
    int endsA[kRows];
    int firstsB[kRows];
    int endsB[kRows];
    for (int y0 = yBegin; y0 < yEnd; y0 += kRows) {
        const int n = std::min(kRows, yEnd - y0);
        // A row's run does not depend on the rows set up with it, so both
        // triangles' rows are set up over the rows either reaches.
        raster::RowSpans(a, y0, n, clip.x0, written.x1, firstsA, endsA);
        raster::RowSpans(b, y0, n, clip.x0, written.x1, firstsB, endsB);
        for (int r = 0; r < n; ++r) {
            const int y = y0 + r;
            int fromA = std::max(written.x0, firstsA[r]);
            int toA = endsA[r];
            if (y < a.rowBegin || y >= a.rowEnd || fromA >= toA) {
                fromA = toA = 0;
            }
            int fromB = std::max(written.x0, firstsB[r]);
            int toB = endsB[r];
            if (y < b.rowBegin || y >= b.rowEnd || fromB >= toB) {
                fromB = toB = 0;
            }
            // Where the two runs meet (the triangles share a side), one run.
            if (fromA == toA) {
                fromA = fromB;
                toA = toB;
                fromB = toB = 0;
            } else if (toA == fromB) {
                toA = toB;
                fromB = toB = 0;
            } else if (toB == fromA && fromB != toB) {
                fromA = fromB;
                fromB = toB = 0;
            }
            std::uint32_t* out = Row(y);
            if (fromA < toA) {
                PlainSpan(out + fromA, toA - fromA, opaque, alpha);
            }
            if (fromB < toB) {
                PlainSpan(out + fromB, toB - fromB, opaque, alpha);
            }
        }
    }
}

namespace {

// The rows of an upright rectangle covered by a made copy or a text, as
// far as `written`: for each row, `sink.Row(y)`, then where its pixels are
// the plain colour `sink.Plain(from, to)`, where they are sampled (or a
// text's texels picked) `sink.Covers(k0, n, cover)`, the coverage of n
// columns from k0; columns count from written.x0. Before a row's pixels,
// `sink.Spans(lead, in, out, trail)` tells which columns hold anything:
// [lead, in) and [out, trail) are sampled, [in, out) plain.
// Each column's texel point, less half a texel as sampling between texels
// takes it: its texel, the two clamped texels either side and the weight
// between them.
struct Column {
    int texel;
    int x0;
    int x1;
    std::uint32_t wx;
};

// What an upright rectangle's columns over [x0, x1) sample, with what rows
// look up in them: worked out from the rectangle's place and scale across
// and its texture level's width alone, so that the bands of one frame (and
// the frames after, where it stays) take them up again instead of working
// them out for each band.
struct RectColumns {
    // Bit for bit, without padding: what the columns are made of.
    struct Key {
        const RasterTexture::Level* level;
        int levelWidth, x0, x1, exact, runs;
        std::uint32_t left, u0, du;
        bool operator==(const Key& o) const { return std::memcmp(this, &o, sizeof(Key)) == 0; }
    } key;
    std::vector<Column> columns;
    // For the runs of a made copy: the first column whose texel is at least
    // t, for every t from texelLo to texelHi (their texels grow from left to
    // right), so that a row finds where its runs begin and end by looking.
    std::vector<int> firstColumn;
    int texelLo = 0;
    int texelHi = 0;
    // A text's columns mostly pick texels one after another. [direct,
    // directEnd) is the run of columns around the middle where column i
    // picks texel i + shift: there a row's coverage is the texture's own
    // bytes, handed on where they lie. Columns outside it (a texel clamped
    // at an edge, or passed over where the scale is not quite one) are
    // picked one by one.
    int direct = 0;
    int directEnd = 0;
    int shift = 0;

    void Make(const RasterRect& q, PixelRect written);
};

void RectColumns::Make(const RasterRect& q, PixelRect written) {
    const int width = written.Width();
    const int lw = q.level->width;
    columns.resize(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i) {
        const std::int32_t fu = q.ColumnPoint(written.x0 + i);
        Column& c = columns[static_cast<std::size_t>(i)];
        c.texel = q.exact ? (fu + 0x8000) >> 16 : fu >> 16;
        c.x0 = std::clamp(c.texel, 0, lw - 1);
        c.x1 = std::clamp(c.texel + 1, 0, lw - 1);
        c.wx = static_cast<std::uint32_t>((fu >> 8) & 255);
    }
    const Column* cols = columns.data();
    texelLo = cols[0].texel;
    texelHi = cols[width - 1].texel;
    firstColumn.clear();
    if (!q.level->opaqueRuns.empty()) {
        firstColumn.resize(static_cast<std::size_t>(texelHi - texelLo) + 1);
        int i = 0;
        for (int t = texelLo; t <= texelHi; ++t) {
            while (cols[i].texel < t) {
                ++i;
            }
            firstColumn[static_cast<std::size_t>(t - texelLo)] = i;
        }
    }
    direct = 0;
    directEnd = 0;
    shift = 0;
    if (q.exact) {
        const int mid = width / 2;
        shift = cols[mid].x0 - mid;
        direct = mid;
        while (direct > 0 && cols[direct - 1].x0 == direct - 1 + shift) {
            --direct;
        }
        directEnd = mid + 1;
        while (directEnd < width && cols[directEnd].x0 == directEnd + shift) {
            ++directEnd;
        }
    }
}

// The columns of `q` over `written`, from those this thread made last where
// they are the same; valid until the thread's next call.
const RectColumns& ColumnsOf(const RasterRect& q, PixelRect written) {
    const RectColumns::Key key{q.level,
                               q.level->width,
                               written.x0,
                               written.x1,
                               q.exact ? 1 : 0,
                               q.level->opaqueRuns.empty() ? 0 : 1,
                               std::bit_cast<std::uint32_t>(q.left),
                               std::bit_cast<std::uint32_t>(q.u0),
                               std::bit_cast<std::uint32_t>(q.du)};
    // Each kept in the place its key hashes to: enough places for the
    // rectangles of a frame drawn at once (its texts and buttons), looked
    // up in one.
    constexpr std::size_t kKept = 32;
    thread_local std::array<RectColumns, kKept> kept;
    std::uint32_t words[sizeof(RectColumns::Key) / 4];
    static_assert(sizeof(RectColumns::Key) % 4 == 0);
    std::memcpy(words, &key, sizeof(key));
    std::uint32_t hash = 0x9E3779B9u;
    for (const std::uint32_t w : words) {
        hash = (hash ^ w) * 0x85EBCA6Bu;
        hash ^= hash >> 15;
    }
    RectColumns& made = kept[hash % kKept];
    if (!made.columns.empty() && made.key == key) {
        return made;
    }
    made.key = key;
    made.Make(q, written);
    return made;
}

template <class Sink> void EachRectRow(const RasterRect& q, PixelRect written, Sink& sink) {
    const RasterTexture::Level* level = q.level;
    const int width = written.Width();
    const int lw = level->width;
    const int lh = level->height;
    const std::uint8_t* cov = level->coverage.data();
    const RectColumns& made = ColumnsOf(q, written);
    const Column* cols = made.columns.data();
    const int texelLo = made.texelLo;
    const int texelHi = made.texelHi;
    const std::vector<int>& firstColumn = made.firstColumn;
    auto columnOf = [&](int texel) {
        return texel <= texelLo  ? 0
               : texel > texelHi ? width
                                 : firstColumn[static_cast<std::size_t>(texel - texelLo)];
    };
    const int direct = made.direct;
    const int directEnd = made.directEnd;
    const int shift = made.shift;
    for (int y = written.y0; y < written.y1; ++y) {
        sink.Row(y);
        const std::int32_t fv = q.RowPoint(y);
        if (q.exact) {
            // Texts: the nearest texel, a chunk of pixels at a time.
            const std::uint8_t* row =
                cov + static_cast<std::ptrdiff_t>(std::clamp((fv + 0x8000) >> 16, 0, lh - 1)) * lw;
            auto pick = [&](int from, int to) {
                std::uint8_t cover[64];
                for (int k0 = from; k0 < to; k0 += 64) {
                    const int n = std::min(64, to - k0);
                    for (int k = 0; k < n; ++k) {
                        cover[k] = row[cols[k0 + k].x0];
                    }
                    sink.Covers(k0, n, cover);
                }
            };
            pick(0, direct);
            sink.Covers(direct, directEnd - direct, row + direct + shift);
            pick(directEnd, width);
            continue;
        }
        const int ty = fv >> 16;
        const std::uint32_t wy = static_cast<std::uint32_t>((fv >> 8) & 255);
        const std::size_t row0 = static_cast<std::size_t>(std::clamp(ty, 0, lh - 1));
        const std::size_t row1 = static_cast<std::size_t>(std::clamp(ty + 1, 0, lh - 1));
        const std::uint8_t* r0 = cov + row0 * static_cast<std::size_t>(lw);
        const std::uint8_t* r1 = cov + row1 * static_cast<std::size_t>(lw);
        // Bilinear between the four texels around each column's point.
        // A chunk of columns at a time, handed on as a run of coverage.
        auto sample = [&](int from, int to) {
            std::uint8_t cover[64];
            for (int k0 = from; k0 < to; k0 += 64) {
                const int n = std::min(64, to - k0);
                for (int k = 0; k < n; ++k) {
                    const Column& c = cols[k0 + k];
                    const std::uint32_t top = r0[c.x0] * (256 - c.wx) + r0[c.x1] * c.wx;
                    const std::uint32_t bottom = r1[c.x0] * (256 - c.wx) + r1[c.x1] * c.wx;
                    cover[k] =
                        static_cast<std::uint8_t>((top * (256 - wy) + bottom * wy + 32768) >> 16);
                }
                sink.Covers(k0, n, cover);
            }
        };
        // The columns whose four texels all lie in both rows' run of a
        // made copy: there the pixel is the plain colour (opaque runs) or
        // nothing (empty ones).
        auto within = [&](const std::vector<std::pair<int, int>>& runs) {
            if (runs.empty()) {
                return std::pair<int, int>{0, 0};
            }
            const int first = std::max(runs[row0].first, runs[row1].first);
            const int last = std::min(runs[row0].second, runs[row1].second) - 2;
            if (last < first) {
                return std::pair<int, int>{0, 0};
            }
            return std::pair<int, int>{columnOf(first), columnOf(last + 1)};
        };
        // Columns left of both rows' first covered texel, or right of their
        // last, by two texels and more, have nothing to sample (nor those
        // clamped onto a border texel that is empty).
        int lead = 0;
        int trail = width;
        if (!level->coveredRuns.empty()) {
            const std::pair<int, int> c0 = level->coveredRuns[row0];
            const std::pair<int, int> c1 = level->coveredRuns[row1];
            if (c0.first == c0.second && c1.first == c1.second) {
                sink.Spans(0, 0, 0, 0);
                continue;
            }
            const int first = c0.first == c0.second   ? c1.first
                              : c1.first == c1.second ? c0.first
                                                      : std::min(c0.first, c1.first);
            const int end = std::max(c0.second, c1.second);
            lead = first >= 1 ? columnOf(first - 1) : 0;
            trail = end <= lw - 1 ? columnOf(end) : width;
        }
        const std::pair<int, int> empty = within(level->emptyRuns);
        auto sampled = [&](int a, int b) {
            const int lo = std::clamp(empty.first, a, b);
            const int hi = std::clamp(empty.second, lo, b);
            sample(a, lo);
            sample(hi, b);
        };
        const auto [in, out] = within(level->opaqueRuns);
        if (in == out) {
            sink.Spans(lead, trail, trail, trail);
            sampled(lead, trail);
            continue;
        }
        sink.Spans(lead, std::max(lead, in), out, std::max(out, trail));
        sampled(lead, std::max(lead, in));
        sink.Plain(in, out);
        sampled(std::min(out, trail), trail);
    }
}

} // namespace

void RectCoverage::Make(const RasterRect& q, PixelRect where) {
    width = where.Width();
    height = where.Height();
    const std::size_t columns = static_cast<std::size_t>(width);
    cover.assign(columns * static_cast<std::size_t>(height), 0);
    spans.assign(static_cast<std::size_t>(height), {0, 0, 0, 0});
    struct Sink {
        RectCoverage& into;
        std::size_t columns;
        int y0;
        std::uint8_t* row = nullptr;
        std::array<int, 4>* spans = nullptr;
        void Row(int y) {
            const std::size_t r = static_cast<std::size_t>(y - y0);
            row = into.cover.data() + r * columns;
            spans = &into.spans[r];
        }
        void Spans(int lead, int in, int out, int trail) { *spans = {lead, in, out, trail}; }
        void Plain(int from, int to) { std::fill(row + from, row + to, std::uint8_t{255}); }
        void Covers(int k0, int n, const std::uint8_t* sampled) {
            std::copy(sampled, sampled + n, row + k0);
        }
    } sink{*this, columns, where.y0};
    EachRectRow(q, where, sink);
}

void RectCoverage::SampledPoints(const RasterRect& q, PixelRect where,
                                 std::vector<std::int32_t>& points) {
    points.resize(static_cast<std::size_t>(where.Width() + where.Height()));
    std::int32_t* at = points.data();
    for (int x = where.x0; x < where.x1; ++x) {
        *at++ = q.ColumnPoint(x);
    }
    for (int y = where.y0; y < where.y1; ++y) {
        *at++ = q.RowPoint(y);
    }
}

void Raster::Fill(const RasterRect& q, Rgba8 colour, PixelRect clip, PixelRect part) {
    const PixelRect written = clip.Intersect(Whole()).Intersect(part).Intersect(q.pixels);
    if (written.Empty()) {
        return;
    }
    const std::uint32_t opaque = Pack({colour.r, colour.g, colour.b, 255});
    const std::uint32_t alpha = colour.a;
    const int width = written.Width();
    if (!q.level) {
        for (int y = written.y0; y < written.y1; ++y) {
            std::uint32_t* out = Row(y) + written.x0;
            PlainSpan(out, width, opaque, alpha);
        }
        return;
    }
    const RectCoverage* known = q.coverage;
    if (known &&
        PixelRect{q.coverageX, q.coverageY, q.coverageX + known->width, q.coverageY + known->height}
            .Contains(written)) {
        // Its coverage worked out in an earlier frame: only blended. Columns
        // are the frame's from here on.
        const int cx = q.coverageX;
        for (int y = written.y0; y < written.y1; ++y) {
            const std::size_t r = static_cast<std::size_t>(y - q.coverageY);
            const std::uint8_t* cover =
                known->cover.data() + r * static_cast<std::size_t>(known->width);
            std::uint32_t* out = Row(y);
            const std::array<int, 4>& spans = known->spans[r];
            const int lead = spans[0] + cx;
            const int firstPlain = spans[1] + cx;
            const int endPlain = spans[2] + cx;
            const int trail = spans[3] + cx;
            // The edges are blended eight pixels at a time, as the widest
            // steps but one take them: an edge's last eight reach into the
            // plain middle rather than leave a few pixels to blend in
            // narrower steps. The middle's coverage is full, and blending at
            // full coverage gives the plain colour's very bits.
            constexpr int kStep = 8;
            int in = firstPlain;
            int end = endPlain;
            if (const int over = (kStep - (in - lead) % kStep) % kStep;
                in > lead && end - in >= over) {
                in += over;
            }
            if (const int over = (kStep - (trail - end) % kStep) % kStep;
                trail > end && end - in >= over) {
                end -= over;
            }
            auto covered = [&](int a, int b) {
                a = std::max(a, written.x0);
                b = std::min(b, written.x1);
                if (a < b) {
                    raster::CoverSpan(out + a, b - a, cover + (a - cx), opaque, alpha);
                }
            };
            covered(lead, in);
            const int a = std::max(in, written.x0);
            const int b = std::min(end, written.x1);
            if (a < b) {
                PlainSpan(out + a, b - a, opaque, alpha);
            }
            covered(end, trail);
        }
        return;
    }
    struct Sink {
        Raster& raster;
        PixelRect written;
        std::uint32_t opaque;
        std::uint32_t alpha;
        std::uint32_t* out = nullptr;
        void Row(int y) { out = raster.Row(y) + written.x0; }
        void Spans(int, int, int, int) {}
        void Plain(int from, int to) { PlainSpan(out + from, to - from, opaque, alpha); }
        void Covers(int k0, int n, const std::uint8_t* cover) {
            raster::CoverSpan(out + k0, n, cover, opaque, alpha);
        }
    } sink{*this, written, opaque, alpha};
    EachRectRow(q, written, sink);
}

} // namespace platform
