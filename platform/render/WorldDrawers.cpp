// SPDX-License-Identifier: MIT
#include "platform/render/WorldPass.h"

#include "platform/render/DrawBatch.h"
#include "platform/render/ShapeTextures.h"
#include "platform/scene/GameObject.h"
#include "platform/visual/LineRenderer.h"
#include "platform/visual/Rgba8.h"
#include "platform/visual/SpriteRenderer.h"
#include "platform/visual/WorldView.h"

#include <algorithm>
#include <cmath>

// How the engine's own world drawables are drawn: a sprite as its shape
// stretched over its size, a line as a quad of its widths.
namespace platform {

namespace {

// Draws sprites and lines into the batch, through functions that AddEngineDrawers registers by
// type for WorldPass to call. Each casts its drawable without a check, so it must be registered
// only for the type it casts to. Both take local points through the object's transform to the
// world, and from there through the view to the screen.
void DrawSprite(const WorldDrawable& drawable, DrawBatch& batch, const WorldView& view) {
    const SpriteRenderer& self = static_cast<const SpriteRenderer&>(drawable);
    const Transform& t = self.Object().transform;
    batch.UseShape(self.shape);
    const Vec2 size = self.size;
    const Vec2 half{size.x * 0.5f, size.y * 0.5f};
    const Vec2 offset = self.offset;
    // Here v runs down while y runs up: with size 2 × 1 and no offset, uv (0, 0) is (-1, 0.5) and
    // (1, 1) is (1, -0.5). The buffer limits count to 16.
    auto map = [&](const Vec2* uv, Vec2* pixels, int count) {
        Vec3 points[16];
        for (int k = 0; k < count; ++k) {
            points[k] = {offset.x - half.x + uv[k].x * size.x, offset.y + half.y - uv[k].y * size.y,
                         0.0f};
        }
        t.TransformPoints(points, static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k) {
            pixels[k] = view.ToScreen(points[k]);
        }
    };
    const Vec3 scale = t.LossyScale();
    const float w = std::abs(size.x * scale.x);
    const float h = std::abs(size.y * scale.y);
    // One radius, taken from the shorter side, is passed as a fraction of each side, so corners
    // stay round on a stretched sprite.
    const float r = std::min(w, h) * kRoundedCorner;
    batch.Rectangle(map, ToRgba(self.color.Tinted(self.tint)), self.shape == Shape::Rounded, w > 0 ? r / w : 0.0f,
                    h > 0 ? r / h : 0.0f);
}

void DrawLine(const WorldDrawable& drawable, DrawBatch& batch, const WorldView& view) {
    const LineRenderer& self = static_cast<const LineRenderer&>(drawable);
    const Transform& t = self.Object().transform;
    batch.UseSolid();
    const Vec3 a = t.TransformPoint(self.positions[0]);
    const Vec3 b = t.TransformPoint(self.positions[1]);
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    // Length is measured in x and y, so a line running only along z has no direction to widen
    // across.
    if (len <= 0.0f) {
        return;
    }
    // From (0, 0) to (3, 4) the length is 5 and the normal (-0.8, 0.6). Widths are applied after
    // the transform, so the object's scale does not change them.
    const float nx = -dy / len;
    const float ny = dx / len;
    const float ha = self.startWidth * 0.5f;
    const float hb = self.endWidth * 0.5f;
    const Vec2 p[4] = {
        view.ToScreen({a.x + nx * ha, a.y + ny * ha, a.z}),
        view.ToScreen({b.x + nx * hb, b.y + ny * hb, b.z}),
        view.ToScreen({b.x - nx * hb, b.y - ny * hb, b.z}),
        view.ToScreen({a.x - nx * ha, a.y - ny * ha, a.z}),
    };
    batch.Quad(p, ToRgba(self.color.Tinted(self.tint)));
}

} // namespace

void WorldPass::AddEngineDrawers() {
    Draws<SpriteRenderer>(DrawSprite);
    Draws<LineRenderer>(DrawLine);
}

} // namespace platform
