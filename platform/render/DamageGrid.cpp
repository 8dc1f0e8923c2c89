// SPDX-License-Identifier: MIT
#include "platform/render/DamageGrid.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Eight cells as one word, and the word of eight touched cells.
std::uint64_t Eight(const std::uint8_t* cells) {
    std::uint64_t word = 0;
    std::memcpy(&word, cells, sizeof word);
    return word;
}
constexpr std::uint64_t kAllEight = 0x0101010101010101ull;

} // namespace

void DamageGrid::Reset(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    columns_ = (width_ + kCell - 1) / kCell;
    rows_ = (height_ + kCell - 1) / kCell;
    cells_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), 0);
    rects_.clear();
    empty_ = true;
    rectsValid_ = true;
}

void DamageGrid::Add(PixelRect rect) {
    rect = rect.Intersect({0, 0, width_, height_});
    if (rect.Empty()) {
        return;
    }
    const int c0 = rect.x0 / kCell;
    const int c1 = (rect.x1 + kCell - 1) / kCell;
    const int r0 = rect.y0 / kCell;
    const int r1 = (rect.y1 + kCell - 1) / kCell;
    for (int r = r0; r < r1; ++r) {
        std::uint8_t* row = cells_.data() + static_cast<std::size_t>(r) * columns_;
        std::fill(row + c0, row + c1, std::uint8_t{1});
    }
    empty_ = false;
    rectsValid_ = false;
}

const std::vector<PixelRect>& DamageGrid::Rects() {
    if (rectsValid_) {
        return rects_;
    }
    rects_.clear();
    // Runs of touched cells row by row; a run spanning the same columns as
    // one of the row above makes that rectangle taller.
    std::size_t above = 0;
    for (int r = 0; r < rows_; ++r) {
        const std::size_t rowStart = rects_.size();
        const std::uint8_t* row = cells_.data() + static_cast<std::size_t>(r) * columns_;
        const int y0 = r * kCell;
        const int y1 = std::min(height_, y0 + kCell);
        for (int c = 0; c < columns_;) {
            // Most cells are untouched, and a run of touched ones is long:
            // both are passed over eight cells at a time.
            if (c + 8 <= columns_ && Eight(row + c) == 0) {
                c += 8;
                continue;
            }
            if (!row[c]) {
                ++c;
                continue;
            }
            int end = c;
            while (end + 8 <= columns_ && Eight(row + end) == kAllEight) {
                end += 8;
            }
            while (end < columns_ && row[end]) {
                ++end;
            }
            const PixelRect run{c * kCell, y0, std::min(width_, end * kCell), y1};
            bool joined = false;
            for (std::size_t i = above; i < rowStart; ++i) {
                PixelRect& a = rects_[i];
                if (a.x0 == run.x0 && a.x1 == run.x1 && a.y1 == y0) {
                    a.y1 = y1;
                    joined = true;
                    break;
                }
            }
            if (!joined) {
                rects_.push_back(run);
            }
            c = end;
        }
        // Rectangles that reached this row may grow into the next; the rest are done.
        std::size_t keep = rects_.size();
        for (std::size_t i = above; i < rects_.size(); ++i) {
            if (rects_[i].y1 == y1) {
                keep = std::min(keep, i);
            }
        }
        above = keep;
    }
    rectsValid_ = true;
    return rects_;
}

long long DamageGrid::Area() {
    long long area = 0;
    for (const PixelRect& r : Rects()) {
        area += r.Area();
    }
    return area;
}

} // namespace platform
