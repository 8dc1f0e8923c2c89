#include "platform/render/RasterRect.h"

#include "platform/render/RasterFixed.h"

#include <algorithm>

namespace platform {

bool RasterRect::Make(const RasterVertex* vertices, const int* indices, const RasterTriangle* pair,
                      RasterRect& out) {
    const RasterTriangle& a = pair[0];
    const RasterTriangle& b = pair[1];
    if (a.level != b.level || a.exact != b.exact || (a.level && a.level->coverage.empty())) {
        return false;
    }
    // Four corners, each used by both triangles or by one; the two used by
    // both must be opposite corners, so that the pair splits the rectangle
    // along a diagonal and covers each pixel once.
    int corners[4];
    int found = 0;
    for (int i = 0; i < 6; ++i) {
        const int c = indices[i];
        if (std::find(corners, corners + found, c) == corners + found) {
            if (found == 4) {
                return false;
            }
            corners[found++] = c;
        }
    }
    if (found != 4) {
        return false;
    }
    float x0 = vertices[corners[0]].x, x1 = x0, y0 = vertices[corners[0]].y, y1 = y0;
    for (const int c : corners) {
        x0 = std::min(x0, vertices[c].x);
        x1 = std::max(x1, vertices[c].x);
        y0 = std::min(y0, vertices[c].y);
        y1 = std::max(y1, vertices[c].y);
    }
    if (!(x0 < x1 && y0 < y1)) {
        return false;
    }
    // Each corner on one of the four, with the texture's u set by its
    // column and v by its row.
    const RasterVertex* at[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
    for (const int c : corners) {
        const RasterVertex& v = vertices[c];
        const bool right = v.x == x1;
        const bool bottom = v.y == y1;
        if ((!right && v.x != x0) || (!bottom && v.y != y0) || at[bottom][right]) {
            return false;
        }
        at[bottom][right] = &v;
    }
    const RasterVertex& tl = *at[0][0];
    const RasterVertex& tr = *at[0][1];
    const RasterVertex& bl = *at[1][0];
    const RasterVertex& br = *at[1][1];
    if (tl.u != bl.u || tr.u != br.u || tl.v != tr.v || bl.v != br.v) {
        return false;
    }
    auto shared = [&](const RasterVertex& p) {
        int uses = 0;
        for (int i = 0; i < 6; ++i) {
            uses += &vertices[indices[i]] == &p;
        }
        return uses == 2;
    };
    const bool mainDiagonal = shared(tl) && shared(br) && !shared(tr) && !shared(bl);
    const bool otherDiagonal = shared(tr) && shared(bl) && !shared(tl) && !shared(br);
    if (!mainDiagonal && !otherDiagonal) {
        return false;
    }
    out.pixels = {raster::CeilPixel(x0 - 0.5f), raster::CeilPixel(y0 - 0.5f),
                  raster::CeilPixel(x1 - 0.5f), raster::CeilPixel(y1 - 0.5f)};
    out.left = x0;
    out.top = y0;
    out.level = a.level;
    out.exact = a.exact;
    if (a.level) {
        // Texels grow to the right and down, as the columns and rows are
        // searched for where a shape's runs begin and end.
        if (!(tr.u > tl.u && bl.v > tl.v)) {
            return false;
        }
        out.u0 = tl.u * a.tw;
        out.v0 = tl.v * a.th;
        out.du = (tr.u - tl.u) / (x1 - x0) * a.tw;
        out.dv = (bl.v - tl.v) / (y1 - y0) * a.th;
    }
    return true;
}

} // namespace platform
