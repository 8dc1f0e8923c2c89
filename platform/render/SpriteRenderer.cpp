#include "platform/render/SpriteRenderer.h"

#include "platform/render/DrawBatch.h"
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

float SpriteRenderer::DrawDepth() const {
    return Object().transform.Position().z;
}

void SpriteRenderer::DrawWorld(DrawBatch& batch, const WorldView& view) const {
    const Transform& t = Object().transform;
    batch.UseShape(shape);
    const Vec2 half{size.x * 0.5f, size.y * 0.5f};
    auto map = [&](float u, float v) {
        return view.ToScreen(t.TransformPoint({-half.x + u * size.x, half.y - v * size.y, 0.0f}));
    };
    const Vec3 scale = t.LossyScale();
    const float w = std::abs(size.x * scale.x);
    const float h = std::abs(size.y * scale.y);
    const float r = std::min(w, h) * kRoundedCorner;
    batch.Rectangle(map, ToRgba(color.Tinted(tint)), shape == Shape::Rounded, w > 0 ? r / w : 0.0f,
                    h > 0 ? r / h : 0.0f);
}

} // namespace platform
