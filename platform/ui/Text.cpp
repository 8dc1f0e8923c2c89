/*
 * Draws a string as one textured quad. DrawUi gets an image of the string from the text cache at
 * screen pixel size, converts its size back to canvas units, places it in the rectangle by AlignX
 * and AlignY, and hands the corners to the batch as screen pixels.
 */
#include "platform/ui/Text.h"

#include "platform/render/DrawBatch.h"
#include "platform/render/RenderAssets.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDrawContext.h"

#include <array>
#include <cmath>
#include <string_view>
#include <utility>

namespace platform {

namespace {
constexpr std::array<std::pair<TextAnchor, std::string_view>, 9> kAnchors{{
    {TextAnchor::UpperLeft, "UpperLeft"},
    {TextAnchor::UpperCenter, "UpperCenter"},
    {TextAnchor::UpperRight, "UpperRight"},
    {TextAnchor::MiddleLeft, "MiddleLeft"},
    {TextAnchor::MiddleCenter, "MiddleCenter"},
    {TextAnchor::MiddleRight, "MiddleRight"},
    {TextAnchor::LowerLeft, "LowerLeft"},
    {TextAnchor::LowerCenter, "LowerCenter"},
    {TextAnchor::LowerRight, "LowerRight"},
}};
} // namespace

// Names match exactly, case included; an unknown one throws and leaves alignment as it was.
void Text::SetAlignmentName(const std::string& name) {
    for (const auto& [anchor, spelling] : kAnchors) {
        if (spelling == name) {
            alignment = anchor;
            return;
        }
    }
    throw FieldError("unknown alignment \"" + name +
                     "\" (UpperLeft ... MiddleCenter ... LowerRight)");
}

// Relies on TextAnchor listing three columns a row: MiddleRight is 5, 5 % 3 = 2, giving 1.
float Text::AlignX() const {
    const int column = static_cast<int>(alignment) % 3;
    return static_cast<float>(column) * 0.5f;
}

// Rows count from the top while y points up, hence the subtraction: LowerLeft is 6, row 2, giving
// 0.
float Text::AlignY() const {
    const int row = static_cast<int>(alignment) / 3;
    return 1.0f - static_cast<float>(row) * 0.5f;
}

void Text::DrawUi(UiDrawContext& context) {
    const Color c = DrawColor();
    if (c.a <= 0.0f || text.empty()) {
        return;
    }
    const Vec2 lo = context.rect ? context.rect->LocalMin() : Vec2{};
    const Vec2 size = context.rect ? context.rect->Size() : Vec2{};
    const float scale = context.Scale();
    // A fontSize of 40 at scale 1.5 asks for 60 pixels.
    const int px = static_cast<int>(std::lround(fontSize * scale));
    const int wrapWidth = wrap ? static_cast<int>(size.x * scale) : 0;
    DrawBatch& batch = context.batch;
    const TextCache::Entry* entry = batch.Assets().Texts().Get(text, px, bold, wrapWidth, AlignX());
    if (!entry) {
        return;
    }
    const float w = static_cast<float>(entry->width) / scale;
    const float h = static_cast<float>(entry->height) / scale;
    // A text 100 wide centred in 300 starts 100 from the left; one wider than the rectangle sticks
    // out equally on both sides.
    const float x0 = lo.x + (size.x - w) * AlignX();
    const float y0 = lo.y + (size.y - h) * AlignY();
    batch.Use(entry->texture);
    Vec2 p[4] = {{x0, y0 + h}, {x0 + w, y0 + h}, {x0 + w, y0}, {x0, y0}};
    context.ToScreen(p, 4);
    batch.Quad(p, ToRgba(c), entry->u0, entry->v0, entry->u1, entry->v1);
}

} // namespace platform
