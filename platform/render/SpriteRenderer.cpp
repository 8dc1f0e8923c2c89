/*
 * Turns an object's shape, size and colour into a single rectangle call on a draw batch. The batch
 * gets a function that carries points of the unit square into the sprite's plane, through the
 * object's transform and on to screen pixels. Visibility is judged by the same tinted colour that
 * is drawn.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/render/DrawBatch.h"
#include "platform/render/Rgba8.h"
#include "platform/render/WorldView.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"

#include <algorithm>
#include <cmath>

namespace platform {

void SpriteRenderer::SetShapeName(const std::string& name) {
    if (std::optional<Shape> s = ParseShape(name)) {
        shape = *s;
        return;
    }
    throw FieldError("unknown shape \"" + name + "\" (square, rounded, circle, ring or arrow)");
}

bool SpriteRenderer::Shows() const {
    return ToRgba(color.Tinted(tint)).a > 0;
}

float SpriteRenderer::DrawDepth() const {
    return Object().transform.Position().z;
}

void SpriteRenderer::DrawWorld(DrawBatch& batch, const WorldView& view) const {
    const Transform& t = Object().transform;
    batch.UseShape(shape);
    const Vec2 half{size.x * 0.5f, size.y * 0.5f};
    auto map = [&](const Vec2* uv, Vec2* pixels, int count) {
        // Room for 16 points a call; count must not be larger.
        Vec3 points[16];
        for (int k = 0; k < count; ++k) {
            // v grows downwards and local y upwards, hence the minus: with size 2 × 1, uv (0, 0)
            // gives (-1, 0.5) and (1, 1) gives (1, -0.5).
            points[k] = {-half.x + uv[k].x * size.x, half.y - uv[k].y * size.y, 0.0f};
        }
        t.TransformPoints(points, static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k) {
            pixels[k] = view.ToScreen(points[k]);
        }
    };
    const Vec3 scale = t.LossyScale();
    const float w = std::abs(size.x * scale.x);
    const float h = std::abs(size.y * scale.y);
    // One radius serves both axes, so its share of each differs: 4 × 2 gives r = 0.5, passed as
    // 0.125 of the width and 0.25 of the height.
    const float r = std::min(w, h) * kRoundedCorner;
    batch.Rectangle(map, ToRgba(color.Tinted(tint)), shape == Shape::Rounded, w > 0 ? r / w : 0.0f,
                    h > 0 ? r / h : 0.0f);
}

} // namespace platform
