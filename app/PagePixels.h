// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

namespace tileback {

// How many pixels a page's canvas is drawn with: the screen's own
// (devicePixelRatio), so that text is as sharp as the screen shows it, up to
// three a CSS pixel, and never more than kMaxPagePixels in all, which a
// frame draws in time on a phone (540 × 960 CSS pixels at three, 1620 ×
// 2880); a large desktop window at two draws fewer a CSS pixel. Never fewer
// than one a CSS pixel, nor less than one pixel a side.
struct PagePixels {
    int width = 1;
    int height = 1;
    // The pixels drawn a CSS pixel.
    double ratio = 1.0;
};

inline constexpr double kMaxPageRatio = 3.0;
inline constexpr double kMaxPagePixels = 1620.0 * 2880.0;

inline PagePixels ChoosePagePixels(platform::Vec2 css, double devicePixelRatio) {
    PagePixels out;
    if (!(css.x >= 1.0f) || !(css.y >= 1.0f) || !std::isfinite(css.x) || !std::isfinite(css.y)) {
        return out;
    }
    const double w = css.x;
    const double h = css.y;
    double ratio = std::isfinite(devicePixelRatio) ? devicePixelRatio : 1.0;
    ratio = std::clamp(ratio, 1.0, kMaxPageRatio);
    ratio = std::max(1.0, std::min(ratio, std::sqrt(kMaxPagePixels / (w * h))));
    out.ratio = ratio;
    out.width = std::max(1, static_cast<int>(std::lround(w * ratio)));
    out.height = std::max(1, static_cast<int>(std::lround(h * ratio)));
    return out;
}

} // namespace tileback
