#include "platform/render/Raster.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr int kSmallestLevel = 8;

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

// A texel position in 16.16 fixed point, held to where stepping across a
// frame cannot overflow.
inline std::int32_t Fixed(float texels) {
    return static_cast<std::int32_t>(std::clamp(texels, -16384.0f, 16384.0f) * 65536.0f);
}

inline void Put(std::uint32_t& dst, std::uint32_t opaque, std::uint32_t a) {
    if (a == 255) {
        dst = opaque;
    } else if (a != 0) {
        dst = Blend(dst, opaque, a);
    }
}

// One row of a triangle, `count` pixels from `out`, covered by a coverage
// texture: `fu`, `fv` is the texel point of the first pixel (in 16.16 fixed
// point, less half a texel), stepped by `su`, `sv` a pixel.
void CoverageSpan(std::uint32_t* out, int count, const RasterTexture::Level& level, std::int32_t fu,
                  std::int32_t fv, std::int32_t su, std::int32_t sv, bool exact,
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
        const int ty = std::clamp((fv + 0x8000) >> 16, 0, lh - 1);
        const std::uint8_t* row = cov + static_cast<std::ptrdiff_t>(ty) * lw;
        for (int k = 0; k < count; ++k, fu += su) {
            put(out[k], row[std::clamp((fu + 0x8000) >> 16, 0, lw - 1)]);
        }
        return;
    }
    // Bilinear between the four texels around the point; weights in 1/256ths.
    auto bilinear = [&](int from, int to) {
        std::int32_t u = fu + from * su;
        std::int32_t v = fv + from * sv;
        for (int k = from; k < to; ++k, u += su, v += sv) {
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
    // shape's pixels are filled so.
    const int ty = fv >> 16;
    const auto& run0 = level.opaqueRuns[static_cast<std::size_t>(std::clamp(ty, 0, lh - 1))];
    const auto& run1 = level.opaqueRuns[static_cast<std::size_t>(std::clamp(ty + 1, 0, lh - 1))];
    const std::int64_t first = std::max(run0.first, run1.first);
    const std::int64_t last = std::min(run0.second, run1.second) - 2;
    if (last < first) {
        bilinear(0, count);
        return;
    }
    // Pixels k with first <= (fu + k·su) >> 16 <= last.
    auto from = [&](std::int64_t texel) {
        const std::int64_t need = (texel << 16) - fu;
        return static_cast<int>(
            std::clamp<std::int64_t>(need <= 0 ? 0 : (need + su - 1) / su, 0, count));
    };
    const int in = from(first);
    const int out1 = std::max(in, from(last + 1));
    bilinear(0, in);
    if (alpha == 255) {
        std::fill(out + in, out + out1, opaque);
    } else {
        for (int k = in; k < out1; ++k) {
            out[k] = Blend(out[k], opaque, alpha);
        }
    }
    bilinear(out1, count);
}

} // namespace

RasterTexture RasterTexture::Coverage(int width, int height) {
    RasterTexture t;
    t.width_ = width;
    t.height_ = height;
    Level level;
    level.width = width;
    level.height = height;
    level.coverage.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    t.levels_.push_back(std::move(level));
    return t;
}

RasterTexture RasterTexture::Colour(int width, int height, std::vector<std::uint32_t> rgba) {
    RasterTexture t;
    t.coverage_ = false;
    t.width_ = width;
    t.height_ = height;
    Level level;
    level.width = width;
    level.height = height;
    level.rgba = std::move(rgba);
    t.levels_.push_back(std::move(level));
    return t;
}

RasterTexture RasterTexture::CoverageLevels(int largest, CoverageMaker maker) {
    RasterTexture t;
    t.width_ = largest;
    t.height_ = largest;
    t.maker_ = std::move(maker);
    for (int size = largest; size >= kSmallestLevel; size /= 2) {
        Level level;
        level.width = size;
        level.height = size;
        t.levels_.push_back(std::move(level));
    }
    return t;
}

RasterTexture::Level& RasterTexture::LevelAt(std::size_t index) {
    Level& level = levels_[std::min(index, levels_.size() - 1)];
    if (coverage_ && level.coverage.empty() && maker_) {
        level.coverage = maker_(level.width);
        const bool whole =
            level.coverage.size() >= static_cast<std::size_t>(level.width * level.height);
        level.opaqueRuns.resize(static_cast<std::size_t>(whole ? level.height : 0));
        for (int y = 0; whole && y < level.height; ++y) {
            const std::uint8_t* row =
                level.coverage.data() + static_cast<std::ptrdiff_t>(y) * level.width;
            std::pair<int, int> best{0, 0};
            for (int x = 0; x < level.width;) {
                if (row[x] != 255) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < level.width && row[end] == 255) {
                    ++end;
                }
                if (end - x > best.second - best.first) {
                    best = {x, end};
                }
                x = end;
            }
            level.opaqueRuns[static_cast<std::size_t>(y)] = best;
        }
    }
    return level;
}

const RasterTexture::Level& RasterTexture::ForScale(float texelsPerPixel) {
    // The copy with two to four texels a pixel: sampled between its texels,
    // edges stay as sharp as the shape's own and show no steps.
    std::size_t index = 0;
    float scale = texelsPerPixel;
    while (scale >= 4.0f && index + 1 < levels_.size()) {
        scale *= 0.5f;
        ++index;
    }
    return LevelAt(index);
}

void Raster::Resize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    }
    ClearClip();
}

void Raster::Clear(Rgba8 colour) {
    std::fill(pixels_.begin(), pixels_.end(), PackRgba(colour));
}

void Raster::SetClip(int x, int y, int width, int height) {
    clipX0_ = std::clamp(x, 0, width_);
    clipY0_ = std::clamp(y, 0, height_);
    clipX1_ = std::clamp(x + std::max(0, width), clipX0_, width_);
    clipY1_ = std::clamp(y + std::max(0, height), clipY0_, height_);
}

void Raster::ClearClip() {
    clipX0_ = 0;
    clipY0_ = 0;
    clipX1_ = width_;
    clipY1_ = height_;
}

void Raster::Triangles(RasterTexture* texture, Rgba8 colour, const RasterVertex* vertices,
                       const int* indices, std::size_t indexCount) {
    if (colour.a == 0) {
        return;
    }
    for (std::size_t i = 0; i + 2 < indexCount; i += 3) {
        Triangle(vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]], texture,
                 colour);
    }
}

void Raster::Triangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                      RasterTexture* texture, Rgba8 colour) {
    // Corners from the top (then the left): each edge is then walked from the
    // same end by every triangle that has it, so neighbours agree exactly on
    // where it crosses a row.
    const RasterVertex* v[3] = {&a, &b, &c};
    auto above = [](const RasterVertex* p, const RasterVertex* q) {
        return p->y < q->y || (p->y == q->y && p->x < q->x);
    };
    if (above(v[1], v[0])) {
        std::swap(v[0], v[1]);
    }
    if (above(v[2], v[1])) {
        std::swap(v[1], v[2]);
    }
    if (above(v[1], v[0])) {
        std::swap(v[0], v[1]);
    }
    const RasterVertex& p0 = *v[0];
    const RasterVertex& p1 = *v[1];
    const RasterVertex& p2 = *v[2];
    const float area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (!(std::abs(area) > 1e-9f)) {
        return;
    }
    const int yBegin = std::max(clipY0_, static_cast<int>(std::ceil(p0.y - 0.5f)));
    const int yEnd = std::min(clipY1_, static_cast<int>(std::ceil(p2.y - 0.5f)));
    if (yBegin >= yEnd || clipX0_ >= clipX1_) {
        return;
    }

    // The texture point is an affine function of the pixel: u = u0 + dudx·Δx + dudy·Δy.
    const float e1x = p1.x - p0.x, e1y = p1.y - p0.y, e2x = p2.x - p0.x, e2y = p2.y - p0.y;
    const float dudx = ((p1.u - p0.u) * e2y - (p2.u - p0.u) * e1y) / area;
    const float dudy = ((p2.u - p0.u) * e1x - (p1.u - p0.u) * e2x) / area;
    const float dvdx = ((p1.v - p0.v) * e2y - (p2.v - p0.v) * e1y) / area;
    const float dvdy = ((p2.v - p0.v) * e1x - (p1.v - p0.v) * e2x) / area;

    const float slope02 = (p2.x - p0.x) / (p2.y - p0.y);
    const float slope01 = p1.y > p0.y ? (p1.x - p0.x) / (p1.y - p0.y) : 0.0f;
    const float slope12 = p2.y > p1.y ? (p2.x - p1.x) / (p2.y - p1.y) : 0.0f;

    const std::uint32_t opaque = PackRgba({colour.r, colour.g, colour.b, 255});
    const std::uint32_t alpha = colour.a;

    const RasterTexture::Level* level = nullptr;
    float tw = 0.0f, th = 0.0f;
    bool exact = false;
    if (texture) {
        const float w0 = static_cast<float>(texture->Width());
        const float h0 = static_cast<float>(texture->Height());
        const float across = std::hypot(dudx * w0, dvdx * h0);
        const float down = std::hypot(dudy * w0, dvdy * h0);
        level = &texture->ForScale(std::max(across, down));
        if (level->coverage.empty() && level->rgba.empty()) {
            return;
        }
        tw = static_cast<float>(level->width);
        th = static_cast<float>(level->height);
        // Texels laid on pixels one to one (text, mostly): sampled at the
        // nearest texel, it stays as crisp as it was made.
        constexpr float kOneToOne = 1e-4f;
        exact = std::abs(dudx * tw - 1.0f) < kOneToOne && std::abs(dvdy * th - 1.0f) < kOneToOne &&
                std::abs(dvdx * th) < kOneToOne && std::abs(dudy * tw) < kOneToOne;
    }
    // Texels stepped a pixel across, in 16.16 fixed point.
    const std::int32_t su = Fixed(dudx * tw);
    const std::int32_t sv = Fixed(dvdx * th);

    for (int y = yBegin; y < yEnd; ++y) {
        const float yc = static_cast<float>(y) + 0.5f;
        const float xLong = p0.x + (yc - p0.y) * slope02;
        const float xShort =
            yc < p1.y ? p0.x + (yc - p0.y) * slope01 : p1.x + (yc - p1.y) * slope12;
        const float left = std::min(xLong, xShort);
        const float right = std::max(xLong, xShort);
        const int xBegin = std::max(clipX0_, static_cast<int>(std::ceil(left - 0.5f)));
        const int xEnd = std::min(clipX1_, static_cast<int>(std::ceil(right - 0.5f)));
        if (xBegin >= xEnd) {
            continue;
        }
        std::uint32_t* out =
            pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        if (!level) {
            if (alpha == 255) {
                std::fill(out + xBegin, out + xEnd, opaque);
            } else {
                for (int x = xBegin; x < xEnd; ++x) {
                    out[x] = Blend(out[x], opaque, alpha);
                }
            }
            continue;
        }
        // The texel point of the row's first pixel centre.
        const float dx = static_cast<float>(xBegin) + 0.5f - p0.x;
        const float dy = yc - p0.y;
        const float tu = (p0.u + dudx * dx + dudy * dy) * tw;
        const float tv = (p0.v + dvdx * dx + dvdy * dy) * th;
        if (!level->coverage.empty()) {
            CoverageSpan(out + xBegin, xEnd - xBegin, *level, Fixed(tu - 0.5f), Fixed(tv - 0.5f),
                         su, sv, exact, opaque, alpha);
        } else {
            // Image files: the nearest texel, multiplied by the colour.
            const int lw = level->width;
            const int lh = level->height;
            const std::uint32_t* rgba = level->rgba.data();
            std::int32_t fu = Fixed(tu);
            std::int32_t fv = Fixed(tv);
            for (int x = xBegin; x < xEnd; ++x, fu += su, fv += sv) {
                const int tx = std::clamp(fu >> 16, 0, lw - 1);
                const int ty = std::clamp(fv >> 16, 0, lh - 1);
                const std::uint32_t t = rgba[static_cast<std::ptrdiff_t>(ty) * lw + tx];
                const std::uint32_t red = Div255((t & 0xFFu) * colour.r);
                const std::uint32_t green = Div255(((t >> 8) & 0xFFu) * colour.g);
                const std::uint32_t blue = Div255(((t >> 16) & 0xFFu) * colour.b);
                Put(out[x], red | green << 8 | blue << 16 | 0xFF000000u, Div255((t >> 24) * alpha));
            }
        }
    }
}

} // namespace platform
