// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>

namespace platform {

// A rectangle of whole pixels, x0..x1 by y0..y1 with the far edges
// excluded; empty when either side has no width.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
    long long Area() const { return Empty() ? 0 : static_cast<long long>(Width()) * Height(); }
    bool Intersects(const PixelRect& o) const {
        return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1 && !Empty() && !o.Empty();
    }
    // The pixels both hold (empty, possibly with a negative size, if none).
    PixelRect Intersect(const PixelRect& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    // Whether every pixel of `o` is one of these.
    bool Contains(const PixelRect& o) const {
        return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1;
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    PixelRect Union(const PixelRect& o) const {
        if (Empty()) {
            return o;
        }
        if (o.Empty()) {
            return *this;
        }
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

} // namespace platform
