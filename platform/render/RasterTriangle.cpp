// SPDX-License-Identifier: MIT
#include "platform/render/RasterTriangle.h"

#include "platform/render/RasterFixed.h"

#include <algorithm>
#include <cmath>

namespace platform {

bool RasterTriangle::Make(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                          RasterTexture* texture, RasterTriangle& out) {
    // Corners from the top (then the left): each edge is then walked from the
    // same end by every triangle that has it, so neighbours agree exactly on
    // where it crosses a row.
    const RasterVertex* v[3] = {&a, &b, &c};
    // A corner that is no finite point, or lies absurdly far off (a scale
    // that overflowed), or texture coordinates far outside their square,
    // make a triangle nothing can draw sensibly: it is left out, and the
    // fixed-point stepping below never leaves its range.
    constexpr float kFarPixel = 1e7f;
    constexpr float kFarTexture = 8.0f;
    for (const RasterVertex* p : v) {
        if (!(std::abs(p->x) <= kFarPixel && std::abs(p->y) <= kFarPixel &&
              std::abs(p->u) <= kFarTexture && std::abs(p->v) <= kFarTexture)) {
            return false;
        }
    }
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
        return false;
    }
    out.rowBegin = raster::CeilPixel(p0.y - 0.5f);
    out.rowEnd = raster::CeilPixel(p2.y - 0.5f);
    if (out.rowBegin >= out.rowEnd) {
        return false;
    }
    out.p0 = p0;
    out.p1 = p1;
    out.p2 = p2;

    // The texture point is an affine function of the pixel: u = u0 + dudx·Δx + dudy·Δy.
    const float e1x = p1.x - p0.x, e1y = p1.y - p0.y, e2x = p2.x - p0.x, e2y = p2.y - p0.y;
    out.dudx = ((p1.u - p0.u) * e2y - (p2.u - p0.u) * e1y) / area;
    out.dudy = ((p2.u - p0.u) * e1x - (p1.u - p0.u) * e2x) / area;
    out.dvdx = ((p1.v - p0.v) * e2y - (p2.v - p0.v) * e1y) / area;
    out.dvdy = ((p2.v - p0.v) * e1x - (p1.v - p0.v) * e2x) / area;

    out.slope02 = (p2.x - p0.x) / (p2.y - p0.y);
    out.slope01 = p1.y > p0.y ? (p1.x - p0.x) / (p1.y - p0.y) : 0.0f;
    out.slope12 = p2.y > p1.y ? (p2.x - p1.x) / (p2.y - p1.y) : 0.0f;

    out.level = nullptr;
    out.tw = 0.0f;
    out.th = 0.0f;
    out.exact = false;
    if (texture) {
        const float w0 = static_cast<float>(texture->Width());
        const float h0 = static_cast<float>(texture->Height());
        // Plain square roots: the steps are bounded, so hypot's care for
        // overflow is not needed, and it costs a library call a triangle.
        const float ax = out.dudx * w0, ay = out.dvdx * h0;
        const float dx = out.dudy * w0, dy = out.dvdy * h0;
        const float across = std::sqrt(ax * ax + ay * ay);
        const float down = std::sqrt(dx * dx + dy * dy);
        const RasterTexture::Level* level = &texture->ForScale(std::max(across, down));
        if (level->coverage.empty() && level->rgba.empty()) {
            return false;
        }
        out.level = level;
        out.tw = static_cast<float>(level->width);
        out.th = static_cast<float>(level->height);
        constexpr float kOneToOne = 1e-4f;
        out.exact = std::abs(out.dudx * out.tw - 1.0f) < kOneToOne &&
                    std::abs(out.dvdy * out.th - 1.0f) < kOneToOne &&
                    std::abs(out.dvdx * out.th) < kOneToOne &&
                    std::abs(out.dudy * out.tw) < kOneToOne;
    }
    out.su = raster::Fixed(out.dudx * out.tw);
    out.sv = raster::Fixed(out.dvdx * out.th);
    return true;
}

PixelRect RasterTriangle::Bounds() const {
    const float left = std::min({p0.x, p1.x, p2.x});
    const float right = std::max({p0.x, p1.x, p2.x});
    // A row's ends are worked out along the edges and may round a hair past
    // the corners: a pixel more on either side holds them.
    return {raster::CeilPixel(left - 0.5f) - 1, rowBegin, raster::CeilPixel(right - 0.5f) + 1,
            rowEnd};
}

} // namespace platform
