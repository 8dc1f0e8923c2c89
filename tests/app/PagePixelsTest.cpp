// SPDX-License-Identifier: MIT
#include "app/PagePixels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tileback {
namespace {

TEST(PagePixels, TheScreensOwnPixelsUpToThreeAndAPhonesWorthInAll) {
    struct Case {
        float cssW, cssH;
        double ratio;
        int width, height;
    };
    const Case cases[] = {
        {540, 960, 1.0, 540, 960},       // one a CSS pixel
        {390, 844, 3.0, 1170, 2532},     // a phone at three
        {844, 390, 3.0, 2532, 1170},     // on its side
        {360, 640, 4.0, 1080, 1920},     // more than three: three
        {412, 915, 2.625, 1082, 2402},   // a ratio between whole numbers, rounded
        {540, 960, 3.0, 1620, 2880},     // the most pixels, just in
        {1920, 1080, 2.0, 2880, 1620},   // a large desktop window: fewer a CSS pixel
        {3840, 2160, 2.0, 3840, 2160},   // never fewer than one a CSS pixel
        {540, 960, 0.5, 540, 960},       // a zoomed-out page: one
        {0.4f, 960, 2.0, 1, 1},          // nothing to draw: one pixel
    };
    for (const Case& c : cases) {
        const PagePixels p = ChoosePagePixels({c.cssW, c.cssH}, c.ratio);
        EXPECT_EQ(p.width, c.width) << c.cssW << "x" << c.cssH << "@" << c.ratio;
        EXPECT_EQ(p.height, c.height) << c.cssW << "x" << c.cssH << "@" << c.ratio;
        if (p.ratio > 1.0) {
            EXPECT_LE(static_cast<double>(p.width) * p.height, kMaxPagePixels * 1.001) << c.cssW;
        }
    }
    const PagePixels nan = ChoosePagePixels({540, 960}, std::nan(""));
    EXPECT_EQ(nan.width, 540);
}

} // namespace
} // namespace tileback
