// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"
#include "platform/render/DrawList.h"
#include "platform/render/PixelRect.h"
#include "platform/render/RasterTriangle.h"
#include "platform/visual/Rgba8.h"
#include "platform/visual/Shape.h"
#include "platform/render/ShapeTextures.h"

#include <cmath>
#include <vector>

namespace platform {

class RenderAssets;
class RasterTexture;

// What drawable components draw with: shapes, quads and texts of one frame,
// each of one colour under the texture chosen last, inside the current clip,
// written down in drawing order (later on top). The passes of a renderer
// hand it to every component they draw; a new kind of drawable needs nothing
// more than this and the assets it reaches (shape textures, image files,
// rendered texts).
class DrawBatch {
public:
    DrawBatch(DrawList& list, RenderAssets& assets);

    RenderAssets& Assets() { return *assets_; }
    // The frame's size in pixels.
    Vec2 ScreenSize() const {
        return {static_cast<float>(list_->Width()), static_cast<float>(list_->Height())};
    }
    // The colour the frame is cleared to before anything is drawn.
    void SetBackground(Rgba8 colour) { list_->SetBackground(colour); }

    // The texture of the shapes that follow.
    void Use(RasterTexture* texture) { texture_ = texture; }
    // Shapes of a plain colour follow.
    void UseSolid() { texture_ = nullptr; }
    // The built-in picture `shape` covers the shapes that follow (a square
    // is a plain colour).
    void UseShape(Shape shape);

    // A quad with corners top-left, top-right, bottom-right, bottom-left (in
    // pixels) and texture coordinates u0..u1, v0..v1.
    void Quad(const Vec2 (&p)[4], Rgba8 colour, float u0 = 0.0f, float v0 = 0.0f, float u1 = 1.0f,
              float v1 = 1.0f);
    // A rectangle given by a mapping from its unit square (0,0 top left) to
    // pixels, `map(const Vec2* uv, Vec2* pixels, int count)` (all its
    // corners at once, which a transform maps in one walk up its chain);
    // rounded shapes are drawn in slices so corners keep their shape.
    // A side whose corners take the texture's own share of it (a square
    // tile's, a button's short side) stretches evenly and needs no slicing.
    template <class Map>
    void Rectangle(Map map, Rgba8 colour, bool rounded, float cornerU, float cornerV);

    // Limits what follows to `rect` within the current clip, until PopClip().
    void PushClip(PixelRect rect);
    void PopClip();

private:
    void Add(Rgba8 colour);

    DrawList* list_;
    RenderAssets* assets_;
    RasterTexture* texture_ = nullptr;
    // The clips pushed, innermost last; the whole frame below them.
    std::vector<PixelRect> clips_;
    std::vector<RasterVertex> vertices_;
    std::vector<int> indices_;
};

template <class Map>
void DrawBatch::Rectangle(Map map, Rgba8 colour, bool rounded, float cornerU, float cornerV) {
    constexpr float kEven = 1e-4f;
    const bool sliceU = rounded && std::abs(cornerU - kRoundedCorner) > kEven;
    const bool sliceV = rounded && std::abs(cornerV - kRoundedCorner) > kEven;
    const float sliced[4] = {0.0f, kRoundedCorner, 1.0f - kRoundedCorner, 1.0f};
    const float us[4] = {0.0f, cornerU, 1.0f - cornerU, 1.0f};
    const float vs[4] = {0.0f, cornerV, 1.0f - cornerV, 1.0f};
    const float even[2] = {0.0f, 1.0f};
    const int nu = sliceU ? 4 : 2;
    const int nv = sliceV ? 4 : 2;
    Vec2 uv[16];
    for (int j = 0; j < nv; ++j) {
        for (int i = 0; i < nu; ++i) {
            uv[j * nu + i] = {sliceU ? us[i] : even[i], sliceV ? vs[j] : even[j]};
        }
    }
    Vec2 at[16];
    map(static_cast<const Vec2*>(uv), static_cast<Vec2*>(at), nu * nv);
    for (int j = 0; j < nv; ++j) {
        for (int i = 0; i < nu; ++i) {
            const Vec2 t = uv[j * nu + i];
            const Vec2 p = at[j * nu + i];
            vertices_.push_back({p.x, p.y, sliceU ? sliced[i] : t.x, sliceV ? sliced[j] : t.y});
        }
    }
    for (int j = 0; j + 1 < nv; ++j) {
        for (int i = 0; i + 1 < nu; ++i) {
            const int a = j * nu + i;
            indices_.insert(indices_.end(), {a, a + 1, a + nu + 1, a, a + nu + 1, a + nu});
        }
    }
    Add(colour);
}

} // namespace platform
