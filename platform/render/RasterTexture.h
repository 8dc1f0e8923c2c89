// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

// A picture triangles are covered with: either coverage (one byte a pixel,
// tinted by the triangle's colour: shapes and text) or colour (RGBA, multiplied
// by it: image files). It may hold smaller copies, each half the size of the
// one before, so that a shape drawn small is sampled from a copy of about its
// own size and keeps smooth edges; copies are made on first use, which is
// why choosing one (ForScale) belongs to the thread that records a frame and
// never to the threads that fill it.
class RasterTexture {
public:
    struct Level {
        int width = 0;
        int height = 0;
        // One of the two, by the texture's kind; rows from the top.
        std::vector<std::uint8_t> coverage;
        std::vector<std::uint32_t> rgba;
        // Of a made coverage copy: each row's longest run of fully covered
        // texels, first and one past the last ({0, 0} for none).
        std::vector<std::pair<int, int>> opaqueRuns;
        // Likewise each row's longest run of empty texels (a ring's hole).
        std::vector<std::pair<int, int>> emptyRuns;
        // And each row's first texel with any coverage and one past its
        // last ({0, 0} for none): what lies outside is empty too.
        std::vector<std::pair<int, int>> coveredRuns;
    };
    // Makes the coverage of a square copy `size` pixels a side.
    using CoverageMaker = std::function<std::vector<std::uint8_t>(int size)>;

    static RasterTexture Coverage(int width, int height);
    static RasterTexture Colour(int width, int height, std::vector<std::uint32_t> rgba);
    // Square copies from `largest` pixels down to 8, made by `maker` when first drawn from.
    static RasterTexture CoverageLevels(int largest, CoverageMaker maker);

    bool IsCoverage() const { return coverage_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Tells this texture from every other made in this process, and from
    // what it held before its last Rewritten(): drawings compare it to know
    // whether a picture is still the same.
    std::uint64_t Id() const { return id_; }
    // The full-size picture, for filling in (a page of text).
    Level& Top() { return LevelAt(0); }
    // Says that texels some earlier frame sampled now hold something else.
    void Rewritten();
    // The copy to sample when one pixel spans `texelsPerPixel` texels of the full size.
    const Level& ForScale(float texelsPerPixel);

private:
    RasterTexture();
    Level& LevelAt(std::size_t index);

    bool coverage_ = true;
    int width_ = 0;
    int height_ = 0;
    std::uint64_t id_ = 0;
    std::vector<Level> levels_;
    CoverageMaker maker_;
};

} // namespace platform
