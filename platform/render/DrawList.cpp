#include "platform/render/DrawList.h"

#include "platform/render/Raster.h"

namespace platform {

void DrawList::Reset(int width, int height) {
    width_ = width;
    height_ = height;
    background_ = {0, 0, 0, 255};
    commands_.clear();
    triangles_.clear();
}

void DrawList::Add(RasterTexture* texture, Rgba8 colour, PixelRect clip,
                   const RasterVertex* vertices, const int* indices, std::size_t indexCount) {
    clip = clip.Intersect(Whole());
    if (colour.a == 0 || clip.Empty()) {
        return;
    }
    Command command;
    command.texture = texture;
    command.colour = colour;
    command.clip = clip;
    command.first = static_cast<std::uint32_t>(triangles_.size());
    RasterTriangle triangle;
    for (std::size_t i = 0; i + 2 < indexCount; i += 3) {
        if (!RasterTriangle::Make(vertices[indices[i]], vertices[indices[i + 1]],
                                  vertices[indices[i + 2]], texture, triangle)) {
            continue;
        }
        const PixelRect reach = triangle.Bounds().Intersect(clip);
        if (reach.Empty()) {
            continue;
        }
        command.bounds = command.bounds.Union(reach);
        triangles_.push_back(triangle);
    }
    command.count = static_cast<std::uint32_t>(triangles_.size()) - command.first;
    if (command.count > 0) {
        commands_.push_back(command);
    }
}

void DrawList::Rasterise(Raster& raster, PixelRect part) const {
    part = part.Intersect(Whole());
    if (part.Empty()) {
        return;
    }
    raster.Clear(background_, part);
    for (const Command& c : commands_) {
        if (!c.bounds.Intersects(part)) {
            continue;
        }
        const RasterTriangle* t = triangles_.data() + c.first;
        for (std::uint32_t i = 0; i < c.count; ++i) {
            raster.Fill(t[i], c.colour, c.clip, part);
        }
    }
}

} // namespace platform
