// SPDX-License-Identifier: MIT
#include "platform/render/DrawBatch.h"

#include "platform/render/RenderAssets.h"

#include <algorithm>

namespace platform {

DrawBatch::DrawBatch(DrawList& list, RenderAssets& assets) : list_(&list), assets_(&assets) {}

void DrawBatch::UseShape(Shape shape) {
    // The square texture is white all over: a square is a plain colour.
    texture_ = shape == Shape::Square ? nullptr : assets_->ShapeTexture(shape);
}

void DrawBatch::Quad(const Vec2 (&p)[4], Rgba8 colour, float u0, float v0, float u1, float v1) {
    vertices_.push_back({p[0].x, p[0].y, u0, v0});
    vertices_.push_back({p[1].x, p[1].y, u1, v0});
    vertices_.push_back({p[2].x, p[2].y, u1, v1});
    vertices_.push_back({p[3].x, p[3].y, u0, v1});
    // Two triangles share the diagonal from corner 0 to corner 2; with exactly six indices the
    // list can reuse the last frame's triangles.
    indices_.insert(indices_.end(), {0, 1, 2, 0, 2, 3});
    Add(colour);
}

void DrawBatch::PushClip(PixelRect rect) {
    // Each clip is stored already cut to the one outside it, so the innermost alone is enough.
    const PixelRect outer = clips_.empty() ? list_->Whole() : clips_.back();
    PixelRect inner = rect.Intersect(outer);
    // Kept a rectangle even when nothing is left of it.
    inner.x1 = std::max(inner.x0, inner.x1);
    inner.y1 = std::max(inner.y0, inner.y1);
    clips_.push_back(inner);
}

void DrawBatch::PopClip() {
    if (!clips_.empty()) {
        clips_.pop_back();
    }
}

void DrawBatch::Add(Rgba8 colour) {
    const PixelRect clip = clips_.empty() ? list_->Whole() : clips_.back();
    list_->Add(texture_, colour, clip, vertices_.data(), indices_.data(), indices_.size());
    vertices_.clear();
    indices_.clear();
}

} // namespace platform
