// SPDX-License-Identifier: MIT
#pragma once

#include "platform/render/PixelRect.h"
#include "platform/render/RasterRect.h"
#include "platform/render/RasterTexture.h"
#include "platform/render/RasterTriangle.h"
#include "platform/visual/Rgba8.h"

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
    // The byte order of a pixel in memory: RGBA (what PNG and the tests
    // read), or BGRA (what most screens take, the window's surface among
    // them). Blending treats channels alike, so a frame drawn in either
    // order holds the same bits, the red and blue bytes changed round.
    enum class Order { Rgba, Bgra };

    // Draws into pixels of its own, of that size.
    void Resize(int width, int height, Order order = Order::Rgba);
    // Draws into pixels it does not own (a window's surface): `stride`
    // pixels a row. They must outlive their use, until Resize or Attach.
    void Attach(std::uint32_t* pixels, int width, int height, int stride, Order order);
    bool Attached() const { return attached_; }
    int Width() const { return width_; }
    // The memory the raster holds for pixels of its own, in bytes.
    std::size_t HeldBytes() const { return own_.capacity() * sizeof(std::uint32_t); }
    int Height() const { return height_; }
    // Pixels from one row to the next.
    int Stride() const { return stride_; }
    Order PixelOrder() const { return order_; }
    PixelRect Whole() const { return {0, 0, width_, height_}; }
    const std::uint32_t* Pixels() const { return data_; }
    std::uint32_t* Pixels() { return data_; }
    // A colour as a pixel of this frame's order.
    std::uint32_t Pack(Rgba8 colour) const;

    // Fills the whole frame, whatever the clip.
    void Clear(Rgba8 colour);
    // Fills the part of the frame inside `area`; `stream` writes past the
    // caches (see raster::FillSpan: the caller then calls EndStreaming).
    void Clear(Rgba8 colour, PixelRect area, bool stream = false);
    // Whether the frame's pixels are more than the processor's last-level
    // cache holds: then pixels written and not read again soon are best
    // written past the caches.
    bool LargerThanCaches() const;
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
    // Draws two triangles of one plain colour likewise, with the pixels
    // drawing one after the other gives: where their runs of a row meet
    // (the two halves of a quad, a line's), as one run.
    void Fill(const RasterTriangle& a, const RasterTriangle& b, Rgba8 colour, PixelRect clip,
              PixelRect part);
    // Draws an upright rectangle likewise: the pixels its two triangles
    // would hold, with less work a pixel.
    void Fill(const RasterRect& rect, Rgba8 colour, PixelRect clip, PixelRect part);

private:
    std::uint32_t* Row(int y) {
        return data_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_);
    }

    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    Order order_ = Order::Rgba;
    bool attached_ = false;
    std::uint32_t* data_ = nullptr;
    std::vector<std::uint32_t> own_;
    PixelRect clip_;
};

} // namespace platform
