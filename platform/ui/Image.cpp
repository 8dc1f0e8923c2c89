/*
 * Sets an image's shape by name and draws the image by filling its laid-out rectangle with a
 * picture or shape in the tinted colour. Points go from tile coordinates to the rectangle's local
 * units and then to the screen.
 */
#include "platform/ui/Image.h"

#include "platform/render/DrawBatch.h"
#include "platform/render/RenderAssets.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDrawContext.h"

#include <algorithm>
#include <cmath>

namespace platform {

void Image::SetShapeName(const std::string& name) {
    if (std::optional<Shape> s = ParseShape(name)) {
        shape = *s;
        return;
    }
    throw FieldError("unknown shape \"" + name + "\" (square, rounded, circle, ring or arrow)");
}

void Image::DrawUi(UiDrawContext& context) {
    const Color c = DrawColor();
    if (c.a <= 0.0f || !context.rect) {
        return;
    }
    DrawBatch& batch = context.batch;
    const Vec2 lo = context.rect->LocalMin();
    const Vec2 size = context.rect->Size();
    // With no sprite name, or a null texture for it, the shape is drawn instead.
    RasterTexture* texture = sprite.empty() ? nullptr : batch.Assets().Sprite(sprite);
    const bool rounded = !texture && shape == Shape::Rounded;
    if (texture) {
        batch.Use(texture);
    } else {
        batch.UseShape(shape);
    }
    auto map = [&](const Vec2* uv, Vec2* pixels, int count) {
        for (int k = 0; k < count; ++k) {
            // Tile y runs downwards and local y upwards, so uv y 0 lands on the top edge.
            pixels[k] = {lo.x + uv[k].x * size.x, lo.y + (1.0f - uv[k].y) * size.y};
        }
        context.ToScreen(pixels, count);
    };
    constexpr float kMaxUiCorner = 28.0f;
    const float r =
        std::min(std::min(std::abs(size.x), std::abs(size.y)) * kRoundedCorner, kMaxUiCorner);
    // The radius is passed as a fraction of each side so that corners stay circular: 28 units on a
    // 560 × 280 rectangle give 0.05 and 0.1.
    batch.Rectangle(map, ToRgba(c), rounded, size.x != 0 ? r / std::abs(size.x) : 0.0f,
                    size.y != 0 ? r / std::abs(size.y) : 0.0f);
}

} // namespace platform
