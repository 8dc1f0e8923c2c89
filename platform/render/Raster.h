#pragma once

#include "platform/render/PixelRect.h"
#include "platform/render/RasterTexture.h"
#include "platform/render/RasterTriangle.h"
#include "platform/render/Rgba8.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// A frame drawn on the CPU: triangles covered by textures or a plain colour,
// blended over what is there, inside a clip rectangle. Pixels are RGBA, 8 bits
// a channel, in memory order, row by row from the top. A pixel belongs to a
// triangle when its centre does, with ties on an edge going one way, so the
// triangles of one shape never blend a pixel twice nor leave one out.
// The renderer draws every frame with it, in a window or headless.
//
// Fill() writes only the pixels of a given part of the frame and gives them
// exactly the values a fill of the whole would: parts of one frame may be
// filled by different threads at once, so long as the parts do not overlap.
class Raster {
public:
    void Resize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    PixelRect Whole() const { return {0, 0, width_, height_}; }
    const std::uint32_t* Pixels() const { return pixels_.data(); }
    std::uint32_t* Pixels() { return pixels_.data(); }

    // Fills the whole frame, whatever the clip.
    void Clear(Rgba8 colour);
    // Fills the part of the frame inside `area`.
    void Clear(Rgba8 colour, PixelRect area);
    // Limits drawing to a rectangle of pixels (kept within the frame).
    void SetClip(int x, int y, int width, int height);
    void ClearClip();

    // Draws triangles, three indices each, of one colour covered by
    // `texture` (all of it where null), inside the clip.
    void Triangles(RasterTexture* texture, Rgba8 colour, const RasterVertex* vertices,
                   const int* indices, std::size_t indexCount);

    // Draws a triangle clipped to `clip` (which decides its pixels, as the
    // clip of Triangles does), writing only those inside `part`.
    void Fill(const RasterTriangle& triangle, Rgba8 colour, PixelRect clip, PixelRect part);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
    PixelRect clip_;
};

} // namespace platform
