// SPDX-License-Identifier: MIT
#include "platform/render/RenderAssets.h"

#include "platform/render/ShapeTextures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace platform {

namespace {

// The largest copy of a shape's texture: a shape drawn larger than this on
// screen is still smooth, its edge a few pixels wide.
constexpr int kShapeTextureSize = 512;

} // namespace

RenderAssets::RenderAssets(std::string assetDir, const std::vector<std::string>& fontDirs)
    : assetDir_(std::move(assetDir)) {
    // Slots are indexed by the enum's value, so no Shape may have a value above Diamond's. Square
    // is absent from the loop below and keeps a null slot.
    shapes_.resize(static_cast<std::size_t>(Shape::Diamond) + 1);
    for (Shape s : {Shape::Rounded, Shape::Circle, Shape::Ring, Shape::Arrow, Shape::Check,
                    Shape::Cross, Shape::Diamond}) {
        // The maker captures the shape by value because it is called later, when a copy is first
        // needed and this loop is long over.
        shapes_[static_cast<std::size_t>(s)] =
            std::make_unique<RasterTexture>(RasterTexture::CoverageLevels(
                kShapeTextureSize, [s](int side) { return MakeShapeCoverage(s, side); }));
    }
    texts_ = std::make_unique<TextCache>(FindFonts(fontDirs));
}

RenderAssets::~RenderAssets() {
    texts_.reset();
}

RasterTexture* RenderAssets::Sprite(const std::string& file) {
    // A stored null counts as found too, so a file that failed once is neither opened nor logged
    // again.
    if (auto it = sprites_.find(file); it != sprites_.end()) {
        return it->second.get();
    }
    const std::string path = assetDir_ + "/" + file;
    std::unique_ptr<RasterTexture> texture;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    SDL_Surface* rgba =
        loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
    if (rgba) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(rgba->w) *
                                          static_cast<std::size_t>(rgba->h));
        // Copied row by row because a surface's pitch may be larger than its width times four: an
        // image 3 pixels wide gives 12 bytes a row, and any padding after them is skipped.
        for (int y = 0; y < rgba->h; ++y) {
            const auto* row = static_cast<const Uint8*>(rgba->pixels) +
                              static_cast<std::ptrdiff_t>(y) * rgba->pitch;
            std::memcpy(pixels.data() +
                            static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->w),
                        row, static_cast<std::size_t>(rgba->w) * 4u);
        }
        texture = std::make_unique<RasterTexture>(
            RasterTexture::Colour(rgba->w, rgba->h, std::move(pixels)));
        SDL_FreeSurface(rgba);
    } else {
        // Said once; the image then draws as its plain shape.
        SDL_Log("tileback: image %s cannot be loaded: %s", path.c_str(), IMG_GetError());
    }
    // The conversion made a surface of its own, so the loaded one is freed separately, also when
    // the conversion failed.
    if (loaded) {
        SDL_FreeSurface(loaded);
    }
    // The map keeps ownership, and later insertions do not move the texture, so the returned
    // pointer stays good.
    return (sprites_[file] = std::move(texture)).get();
}

} // namespace platform
