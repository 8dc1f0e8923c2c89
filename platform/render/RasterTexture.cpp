// SPDX-License-Identifier: MIT
#include "platform/render/RasterTexture.h"

#include <algorithm>
#include <atomic>

namespace platform {

namespace {

// The halving in CoverageLevels stops before going below this size. The largest level must be at
// least this big, or the list would be empty and LevelAt would have nothing to index.
constexpr int kSmallestLevel = 8;

// Relaxed order is enough: threads need distinct numbers, not an order between other writes.
// Counting starts at 1, leaving 0 free.
std::uint64_t NextTextureId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

RasterTexture::RasterTexture() : id_(NextTextureId()) {}

// To be called after the texels change: a fresh id no longer matches anything kept under the old
// one.
void RasterTexture::Rewritten() {
    id_ = NextTextureId();
}

// One level with every texel at 0 and no maker, so LevelAt returns it without working out any
// runs.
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

// Takes over `rgba` as its only level, so it should hold width · height pixels in row order.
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

// Records only the sizes; LevelAt makes the texels on first use. A largest of 64 gives levels of
// 64, 32, 16 and 8.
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

// An index past the end gets the smallest level. The first use of a level writes to it, so threads
// sharing a texture need a lock of their own.
RasterTexture::Level& RasterTexture::LevelAt(std::size_t index) {
    Level& level = levels_[std::min(index, levels_.size() - 1)];
    if (coverage_ && level.coverage.empty() && maker_) {
        level.coverage = maker_(level.width);
        // If the maker returns too few texels, the run lists stay empty and no row is read past
        // its end.
        const bool whole =
            level.coverage.size() >= static_cast<std::size_t>(level.width * level.height);
        level.opaqueRuns.resize(static_cast<std::size_t>(whole ? level.height : 0));
        level.emptyRuns.resize(static_cast<std::size_t>(whole ? level.height : 0));
        level.coveredRuns.resize(static_cast<std::size_t>(whole ? level.height : 0));
        // The longest run of texels holding `value` in a row.
        auto longest = [&level](const std::uint8_t* row, std::uint8_t value) {
            std::pair<int, int> best{0, 0};
            for (int x = 0; x < level.width;) {
                if (row[x] != value) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < level.width && row[end] == value) {
                    ++end;
                }
                // Strictly longer, so the leftmost of equal runs wins; a row without the value
                // gives {0, 0}.
                if (end - x > best.second - best.first) {
                    best = {x, end};
                }
                x = end;
            }
            return best;
        };
        for (int y = 0; whole && y < level.height; ++y) {
            const std::uint8_t* row =
                level.coverage.data() + static_cast<std::ptrdiff_t>(y) * level.width;
            level.opaqueRuns[static_cast<std::size_t>(y)] = longest(row, 255);
            level.emptyRuns[static_cast<std::size_t>(y)] = longest(row, 0);
            // Trims zeros from both ends only: 0 0 9 0 7 0 gives {2, 5}, with the inner zero
            // included.
            int first = 0;
            int end = level.width;
            while (first < end && row[first] == 0) {
                ++first;
            }
            while (end > first && row[end - 1] == 0) {
                --end;
            }
            level.coveredRuns[static_cast<std::size_t>(y)] =
                first < end ? std::pair<int, int>{first, end} : std::pair<int, int>{0, 0};
        }
    }
    return level;
}

const RasterTexture::Level& RasterTexture::ForScale(float texelsPerPixel) {
    // The copy with two to four texels a pixel: sampled between its texels,
    // edges stay as sharp as the shape's own and show no steps.
    std::size_t index = 0;
    float scale = texelsPerPixel;
    // At 10 texels a pixel the scale goes 10, 5, 2.5 and picks level 2; below 4 the largest level
    // is used.
    while (scale >= 4.0f && index + 1 < levels_.size()) {
        scale *= 0.5f;
        ++index;
    }
    return LevelAt(index);
}

} // namespace platform
