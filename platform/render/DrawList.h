// SPDX-License-Identifier: MIT
#pragma once

#include "platform/render/PixelRect.h"
#include "platform/render/RasterRect.h"
#include "platform/render/RasterTriangle.h"
#include "platform/visual/Rgba8.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform {

class Raster;
class RasterTexture;

// One frame written down before it is drawn: the colour it is cleared to,
// then shapes in drawing order, each a run of triangles of one colour and
// one texture inside one clip, with the pixels it may touch. Recording the
// frame first lets it be drawn in parts (by several threads, or only where
// something changed) with the same pixels as drawing it at once.
class DrawList {
public:
    struct Command {
        // Null for a plain colour.
        RasterTexture* texture = nullptr;
        Rgba8 colour;
        PixelRect clip;
        // Its triangles: Triangles()[first .. first + count).
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        // Where its two triangles make an upright rectangle, that rectangle
        // (Rects()[rect]), filled in their place; else -1.
        std::int32_t rect = -1;
        // The pixels it may touch, within its clip.
        PixelRect bounds;
        // Tells it from any command that would draw other pixels: made of
        // its texture (as it is now), colour, clip and triangles.
        std::uint64_t key = 0;
    };

    // Starts a frame of that size, cleared to black until told otherwise.
    void Reset(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    PixelRect Whole() const { return {0, 0, width_, height_}; }

    Rgba8 Background() const { return background_; }
    // The colour the frame is cleared to (drawn opaque).
    void SetBackground(Rgba8 colour) { background_ = {colour.r, colour.g, colour.b, 255}; }

    // Adds triangles, three indices each into `vertices`, of one colour
    // covered by `texture` (all of it where null), inside `clip`. Nothing is
    // added for an invisible colour or triangles that hold no pixel.
    void Add(RasterTexture* texture, Rgba8 colour, PixelRect clip, const RasterVertex* vertices,
             const int* indices, std::size_t indexCount);

    const std::vector<Command>& Commands() const { return commands_; }
    const std::vector<RasterTriangle>& Triangles() const { return triangles_; }
    const std::vector<RasterRect>& Rects() const { return rects_; }

    // Draws the part `part` of the frame into `raster` (of the list's size):
    // clears it, then fills what every command puts there. Parts that do not
    // overlap may be drawn at once from different threads.
    void Rasterise(Raster& raster, PixelRect part) const;

    // Bytes of coverage kept for rectangles from frame to frame.
    std::size_t KeptBytes() const { return keptBytes_; }

private:
    // Where an upright rectangle stands and what it samples: the same key
    // in two frames means the same coverage.
    struct CoverageKey {
        const RasterTexture::Level* level;
        PixelRect area;
        float left, top, u0, v0, du, dv;
        // Bit for bit: a key is only ever compared with keys made alike.
        bool operator==(const CoverageKey& o) const;
    };
    // A coverage kept, with what tells it from others: the texture level,
    // the size of the part it covers, and the texel points sampled over it
    // (see RectCoverage::SampledPoints).
    struct Shape {
        const RasterTexture::Level* level;
        std::vector<std::int32_t> points;
        RectCoverage coverage;
    };
    // Gives `rect` the coverage kept for it: the last frame's for the same
    // rectangle, else one kept for a rectangle that samples alike, else one
    // made now if the frame before had the same rectangle. None if it is
    // new and like nothing kept (it may move on at once: a burst that grows
    // each frame would only cost its making).
    void Keep(RasterRect& rect);
    // What a quad's command was made from, bit for bit, and what it made
    // (into that frame's triangles and rectangles): a quad that comes again
    // as it was (a tile that stays, whatever its colour) takes its triangles
    // from the frame before instead of setting them up anew.
    struct Made {
        struct Input {
            // The texture's address and its id (which changes when it is
            // rewritten), widened alike on every target: no padding.
            std::uint64_t texture;
            std::uint64_t textureId;
            PixelRect clip;
            RasterVertex corners[6];
            int indices[6];
            bool operator==(const Input& o) const;
        } input;
        std::uint32_t first, count;
        std::int32_t rect;
        PixelRect bounds;
    };
    // Sets up the command's triangles (and rectangle) from its corners, or
    // takes them from the last frame's quad made of the same.
    void AddNew(RasterTexture* texture, PixelRect clip, const RasterVertex* vertices,
                const int* indices, std::size_t indexCount, Command& command);
    void AddAgain(const Made& before, Command& command);
    // Gives a shape rectangle its kept coverage, where worth keeping.
    void KeepCoverage(RasterRect& rect);
    // The quad made before from `input`, if the last frame had it near
    // this frame's place `place` among its quads.
    const Made* MadeBefore(const Made::Input& input, std::size_t place) const;

    int width_ = 0;
    int height_ = 0;
    Rgba8 background_{0, 0, 0, 255};
    std::vector<Command> commands_;
    std::vector<RasterTriangle> triangles_;
    std::vector<RasterRect> rects_;
    // The shape rectangles of this frame and of the one before, in the
    // order they were added, each with its coverage if kept (moved on to
    // this frame's when used again). A frame like the last finds each at
    // its own place, without a search.
    struct Kept {
        CoverageKey key;
        std::shared_ptr<const Shape> shape;
    };
    std::vector<Kept> kept_;
    std::vector<Kept> keptBefore_;
    // Every coverage kept, by a hash of what tells it from others; each goes
    // when no rectangle of this frame or the last holds it.
    std::unordered_multimap<std::uint64_t, std::shared_ptr<const Shape>> shapes_;
    std::vector<std::int32_t> points_;
    std::size_t keptBytes_ = 0;
    // This frame's quads and the last frame's, with the last frame's
    // triangles and rectangles they point into.
    std::vector<Made> made_;
    std::vector<Made> madeBefore_;
    std::vector<RasterTriangle> trianglesBefore_;
    std::vector<RasterRect> rectsBefore_;
};

} // namespace platform
