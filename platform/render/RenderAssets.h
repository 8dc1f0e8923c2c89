// SPDX-License-Identifier: MIT
#pragma once

#include "platform/render/RasterTexture.h"
#include "platform/visual/Shape.h"
#include "platform/render/TextCache.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The pictures a frame is drawn with: the built-in shapes (made by code at
// start-up), image files (loaded on first use from the asset directory) and
// rendered texts. Owned by the renderer, reached by drawables through the
// DrawBatch; used from the thread that records frames only.
class RenderAssets {
public:
    // Images come from `assetDir`, fonts as FindFonts(fontDirs) finds them.
    // Throws RenderError when no font is found.
    explicit RenderAssets(std::string assetDir, const std::vector<std::string>& fontDirs = {});
    RenderAssets(const RenderAssets&) = delete;
    RenderAssets& operator=(const RenderAssets&) = delete;
    ~RenderAssets();

    // The texture of a built-in shape; null for Square, a plain colour.
    RasterTexture* ShapeTexture(Shape shape) const {
        return shapes_[static_cast<std::size_t>(shape)].get();
    }
    // The picture of an image file under the asset directory, or null (said
    // once) when it cannot be loaded.
    RasterTexture* Sprite(const std::string& file);
    TextCache& Texts() { return *texts_; }

    // Ends a frame: texts unused for a while are let go.
    void EndFrame() { texts_->EndFrame(); }

private:
    std::string assetDir_;
    // By Shape; none for Square.
    std::vector<std::unique_ptr<RasterTexture>> shapes_;
    // Image files, null for one that cannot be loaded.
    std::map<std::string, std::unique_ptr<RasterTexture>> sprites_;
    std::unique_ptr<TextCache> texts_;
};

} // namespace platform
