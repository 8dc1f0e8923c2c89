// SPDX-License-Identifier: MIT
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
    // Four corners: the two the triangles share must be opposite corners
    // (apart in both x and y), so that the pair splits the rectangle along
    // a diagonal and covers each pixel once.
    const int* first = indices;
    const int* second = indices + 3;
    int shared[2];
    int only[2];
    int sharedCount = 0;
    int onlyCount = 0;
    for (int i = 0; i < 3; ++i) {
        const bool inSecond =
            first[i] == second[0] || first[i] == second[1] || first[i] == second[2];
        if (inSecond) {
            if (sharedCount == 2) {
                return false;
            }
            shared[sharedCount++] = first[i];
        } else {
            only[onlyCount++] = first[i];
        }
    }
    if (sharedCount != 2) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (second[i] != shared[0] && second[i] != shared[1]) {
            only[onlyCount++] = second[i];
        }
    }
    if (onlyCount != 2 || only[0] == only[1]) {
        return false;
    }
    const RasterVertex& s0 = vertices[shared[0]];
    const RasterVertex& s1 = vertices[shared[1]];
    const RasterVertex& o0 = vertices[only[0]];
    const RasterVertex& o1 = vertices[only[1]];
    // Upright: each corner off the diagonal shares its x with one end of it
    // and its y with the other, the texture's u going with x and v with y.
    auto corner = [](const RasterVertex& o, const RasterVertex& withX, const RasterVertex& withY) {
        return o.x == withX.x && o.u == withX.u && o.y == withY.y && o.v == withY.v;
    };
    const bool upright =
        s0.x != s1.x && s0.y != s1.y &&
        ((corner(o0, s0, s1) && corner(o1, s1, s0)) || (corner(o0, s1, s0) && corner(o1, s0, s1)));
    if (!upright) {
        return false;
    }
    const float x0 = std::min(s0.x, s1.x);
    const float x1 = std::max(s0.x, s1.x);
    const float y0 = std::min(s0.y, s1.y);
    const float y1 = std::max(s0.y, s1.y);
    // The corners, top left first, then along the top and down the left.
    const RasterVertex* at[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
    for (const RasterVertex* v : {&s0, &s1, &o0, &o1}) {
        at[v->y == y1][v->x == x1] = v;
    }
    const RasterVertex& tl = *at[0][0];
    const RasterVertex& tr = *at[0][1];
    const RasterVertex& bl = *at[1][0];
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
