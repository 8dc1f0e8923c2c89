// SPDX-License-Identifier: MIT
#pragma once

#include "platform/render/PixelRect.h"

#include <cstdint>
#include <vector>

namespace platform {

// A part of a frame, kept as the cells of a grid (16 pixels a side) that it
// touches, and given back as a few rectangles that do not overlap: rows of
// touched cells, joined with the rows below them where they span the same
// columns. Coarse on purpose: a few larger rectangles draw and show faster
// than many exact small ones (cells of 8 pixels draw a game's changing
// tiles slower, cells of 32 draw a third more pixels).
class DamageGrid {
public:
    static constexpr int kCell = 16;

    // Empties it, for a frame of that size.
    void Reset(int width, int height);
    // Adds the pixels of `rect` (cut to the frame).
    void Add(PixelRect rect);
    // Adds the whole frame.
    void AddAll() { Add({0, 0, width_, height_}); }
    bool Empty() const { return empty_; }
    // The rectangles covering every cell touched, within the frame.
    const std::vector<PixelRect>& Rects();
    // Pixels the rectangles hold.
    long long Area();

private:
    int width_ = 0;
    int height_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    bool empty_ = true;
    bool rectsValid_ = false;
    std::vector<std::uint8_t> cells_;
    std::vector<PixelRect> rects_;
};

} // namespace platform
