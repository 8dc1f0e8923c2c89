#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

// A colour of 8 bits a channel, alpha not premultiplied.
struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// A picture triangles are covered with: either coverage (one byte a pixel,
// tinted by the triangle's colour: shapes and text) or colour (RGBA, multiplied
// by it: image files). It may hold smaller copies, each half the size of the
// one before, so that a shape drawn small is sampled from a copy of about its
// own size and keeps smooth edges; copies are made on first use.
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
    // The full-size picture, for filling in (a page of text).
    Level& Top() { return LevelAt(0); }
    // The copy to sample when one pixel spans `texelsPerPixel` texels of the full size.
    const Level& ForScale(float texelsPerPixel);

private:
    Level& LevelAt(std::size_t index);

    bool coverage_ = true;
    int width_ = 0;
    int height_ = 0;
    std::vector<Level> levels_;
    CoverageMaker maker_;
};

// A corner of a triangle: where it lies in pixels and the texture point there
// (0..1 across the texture).
struct RasterVertex {
    float x = 0.0f, y = 0.0f;
    float u = 0.0f, v = 0.0f;
};

// A frame drawn on the CPU: triangles covered by textures or a plain colour,
// blended over what is there, inside a clip rectangle. Pixels are RGBA, 8 bits
// a channel, in memory order, row by row from the top. A pixel belongs to a
// triangle when its centre does, with ties on an edge going one way, so the
// triangles of one shape never blend a pixel twice nor leave one out.
// The renderer draws every frame with it, in a window or headless.
class Raster {
public:
    void Resize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::uint32_t* Pixels() const { return pixels_.data(); }

    // Fills the whole frame, whatever the clip.
    void Clear(Rgba8 colour);
    // Limits drawing to a rectangle of pixels (kept within the frame).
    void SetClip(int x, int y, int width, int height);
    void ClearClip();

    // Draws triangles, three indices each, of one colour covered by
    // `texture` (all of it where null).
    void Triangles(RasterTexture* texture, Rgba8 colour, const RasterVertex* vertices,
                   const int* indices, std::size_t indexCount);

private:
    void Triangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                  RasterTexture* texture, Rgba8 colour);

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
    int clipX0_ = 0, clipY0_ = 0, clipX1_ = 0, clipY1_ = 0;
};

// A colour packed as a pixel of Raster.
inline std::uint32_t PackRgba(Rgba8 c) {
    return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
           static_cast<std::uint32_t>(c.b) << 16 | static_cast<std::uint32_t>(c.a) << 24;
}

} // namespace platform
