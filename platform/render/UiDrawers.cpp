// SPDX-License-Identifier: MIT
#include "platform/render/UiPass.h"

#include "platform/render/DrawBatch.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/UiDrawContext.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Polyline.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/visual/Rgba8.h"

#include <algorithm>
#include <cmath>
#include <string>

// How the UI kit's own widgets are drawn: an image fills its rectangle, a
// text shows its rendered lines, a scroll view clips its children to its
// viewport, an input field draws its caret over its text.
namespace platform {

namespace {

// Fills the rectangle; panels keep small corners, buttons and badges get the
// tile's quarter.
void DrawImage(UiDrawable& drawable, UiDrawContext& context) {
    // The cast is unchecked: it relies on AddKitDrawers registering this function for Image alone.
    // The other drawers depend on their own registrations in the same way.
    const Image& self = static_cast<const Image&>(drawable);
    const Color c = self.DrawColor();
    if (c.a <= 0.0f || !context.rect) {
        return;
    }
    DrawBatch& batch = context.batch;
    const Vec2 lo = context.rect->LocalMin();
    const Vec2 size = context.rect->Size();
    // A sprite name that yields no texture falls through to the built-in shape below.
    RasterTexture* texture = self.sprite.empty() ? nullptr : batch.Assets().Sprite(self.sprite);
    const bool rounded = !texture && self.shape == Shape::Rounded;
    if (texture) {
        batch.Use(texture);
    } else {
        batch.UseShape(self.shape);
    }
    // Turns points of the unit square, v down, into screen pixels. The rectangle's y runs up, so v
    // is flipped: v = 0 lands on the top edge, lo.y + size.y.
    auto map = [&](const Vec2* uv, Vec2* pixels, int count) {
        for (int k = 0; k < count; ++k) {
            pixels[k] = {lo.x + uv[k].x * size.x, lo.y + (1.0f - uv[k].y) * size.y};
        }
        context.ToScreen(pixels, count);
    };
    constexpr float kMaxUiCorner = 28.0f;
    // A 200 by 60 button gets a radius of 60 * 0.25 = 15; a 400 by 400 panel would get 100 and is
    // held to 28.
    const float r =
        std::min(std::min(std::abs(size.x), std::abs(size.y)) * kRoundedCorner, kMaxUiCorner);
    // The radius is passed as a share of each side, 15/200 and 15/60 for that button, so the
    // corners stay round on a rectangle that is not square. A side of zero length gets 0 instead
    // of a division by zero.
    batch.Rectangle(map, ToRgba(c), rounded, size.x != 0 ? r / std::abs(size.x) : 0.0f,
                    size.y != 0 ? r / std::abs(size.y) : 0.0f);
}

// The text is rendered at its size in screen pixels, then measured back into canvas units for
// placing, so its glyphs are made for the canvas scale instead of being stretched to it.
void DrawText(UiDrawable& drawable, UiDrawContext& context) {
    const Text& self = static_cast<const Text&>(drawable);
    const Color c = self.DrawColor();
    if (c.a <= 0.0f || self.text.empty()) {
        return;
    }
    // Without a rectangle the text is placed against an empty one at the object's origin, so a
    // centred text is centred on that point.
    const Vec2 lo = context.rect ? context.rect->LocalMin() : Vec2{};
    const Vec2 size = context.rect ? context.rect->Size() : Vec2{};
    const float scale = context.Scale();
    const int px = static_cast<int>(std::lround(self.fontSize * scale));
    const int wrapWidth = self.wrap ? static_cast<int>(size.x * scale) : 0;
    DrawBatch& batch = context.batch;
    const TextCache::Entry* entry = batch.Assets().Texts().Get(self.text, px, self.bold, wrapWidth, self.AlignX());
    // This also catches a scale of zero: the pixel size is then 0, Get returns null, and the
    // divisions by the scale below are not reached.
    if (!entry) {
        return;
    }
    const float w = static_cast<float>(entry->width) / scale;
    const float h = static_cast<float>(entry->height) / scale;
    // Alignment shares out the space left over. An 80 wide text in a 200 wide rectangle starts 0,
    // 60 or 120 from the left for 0, 0.5 and 1; one wider than the rectangle sticks out on both
    // sides when centred.
    const float x0 = lo.x + (size.x - w) * self.AlignX();
    const float y0 = lo.y + (size.y - h) * self.AlignY();
    batch.Use(entry->texture);
    // Corners go top left, top right, bottom right, bottom left, to match u0, v0 being the text's
    // top left.
    Vec2 p[4] = {{x0, y0 + h}, {x0 + w, y0 + h}, {x0 + w, y0}, {x0, y0}};
    context.ToScreen(p, 4);
    batch.Quad(p, ToRgba(c), entry->u0, entry->v0, entry->u1, entry->v1);
}

// Each segment is a quad of the line's width, dashed when asked; each point
// may carry a square mark.
void DrawPolyline(UiDrawable& drawable, UiDrawContext& context) {
    const Polyline& self = static_cast<const Polyline&>(drawable);
    const Color c = self.DrawColor();
    if (c.a <= 0.0f || !context.rect || self.points.empty()) {
        return;
    }
    const Vec2 lo = context.rect->LocalMin();
    const Vec2 size = context.rect->Size();
    // Points are fractions of the rectangle, with (0, 0) at its lower left and y up.
    auto at = [&](Vec2 p) { return Vec2{lo.x + p.x * size.x, lo.y + p.y * size.y}; };
    DrawBatch& batch = context.batch;
    batch.UseSolid();
    const Rgba8 colour = ToRgba(c);
    const float half = self.width * 0.5f;
    auto piece = [&](Vec2 a, Vec2 b) {
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // Two equal points give no direction and would divide by zero.
        if (length <= 0.0f) {
            return;
        }
        // Square caps half a width long close the joints between segments.
        const float ux = dx / length * half, uy = dy / length * half;
        // (ux, uy) runs along the segment and (-uy, ux) across it, each half a width long. From
        // (0, 0) to (10, 0) at width 2 the corners are (-1, 1), (11, 1), (11, -1) and (-1, -1).
        Vec2 p[4] = {{a.x - ux - uy, a.y - uy + ux},
                     {b.x + ux - uy, b.y + uy + ux},
                     {b.x + ux + uy, b.y + uy - ux},
                     {a.x - ux + uy, a.y - uy - ux}};
        context.ToScreen(p, 4);
        batch.Quad(p, colour);
    };
    if (self.connect) {
        for (std::size_t i = 1; i < self.points.size(); ++i) {
            const Vec2 a = at(self.points[i - 1]), b = at(self.points[i]);
            if (self.dash <= 0.0f) {
                piece(a, b);
                continue;
            }
            const float dx = b.x - a.x, dy = b.y - a.y;
            const float length = std::sqrt(dx * dx + dy * dy);
            // Dashes and gaps are equally long and start afresh at each segment: a length of 25
            // with a dash of 10 gives 0 to 10 and 20 to 25. The caps lengthen each dash by half a
            // width at both ends, narrowing the gaps. A segment of length 0 does not enter the
            // loop, so the divisions hold.
            for (float t = 0.0f; t < length; t += 2.0f * self.dash) {
                const float e = std::min(length, t + self.dash);
                piece({a.x + dx * t / length, a.y + dy * t / length},
                      {a.x + dx * e / length, a.y + dy * e / length});
            }
        }
    }
    // Marks do not depend on `connect`, so without it the points show as marks alone. They come
    // after the segments and lie over them.
    if (self.marker > 0.0f) {
        const float m = self.marker * 0.5f;
        for (const Vec2& point : self.points) {
            const Vec2 q = at(point);
            Vec2 p[4] = {{q.x - m, q.y + m}, {q.x + m, q.y + m}, {q.x + m, q.y - m}, {q.x - m, q.y - m}};
            context.ToScreen(p, 4);
            batch.Quad(p, colour);
        }
    }
}

// The children are drawn inside the viewport's rectangle only.
void ClipToViewport(UiDrawable&, UiDrawContext& context) {
    if (!context.rect) {
        return;
    }
    // The viewport's bounding box in whole pixels: every pixel it touches.
    const auto corners = context.rect->ScreenCorners();
    // All four corners are compared, since a turned rectangle can have its extremes at any of
    // them.
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vec2& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    const int left = static_cast<int>(std::floor(x0));
    const int top = static_cast<int>(std::floor(y0));
    // The far edges are rounded up: x from 10.4 to 20.2 gives left 10 and right 10 + ceil(10.2) =
    // 21, one past the last pixel touched.
    context.batch.PushClip({left, top, left + static_cast<int>(std::ceil(x1 - std::floor(x0))),
                            top + static_cast<int>(std::ceil(y1 - std::floor(y0)))});
}

// Makes the same test as ClipToViewport, so a clip is popped only where one was pushed; the two
// conditions must change together.
void EndViewportClip(UiDrawable&, UiDrawContext& context) {
    if (context.rect) {
        context.batch.PopClip();
    }
}

// The caret, while visible, after the text shown.
void DrawCaret(UiDrawable& drawable, UiDrawContext& context) {
    const InputField& self = static_cast<const InputField&>(drawable);
    if (!self.CaretVisible() || !self.textComponent) {
        return;
    }
    const Text& text = *self.textComponent;
    auto* textRect = text.Object().GetComponent<RectTransform>();
    if (!textRect) {
        return;
    }
    TextCache& texts = context.batch.Assets().Texts();
    const float scale = context.Scale();
    // The same rounding as in DrawText, so the caret is measured at the size the text is rendered
    // at.
    const int px = static_cast<int>(std::lround(text.fontSize * scale));
    const std::string shown = self.DisplayText();
    const float w = static_cast<float>(texts.LastLineWidth(shown, px, text.bold)) / scale;
    // The line height needs no text, so an empty field still gets a caret of full height, at the
    // place its alignment gives.
    const float h = static_cast<float>(texts.LineHeight(px, text.bold)) / scale;
    const Vec2 tlo = textRect->LocalMin();
    const Vec2 ts = textRect->Size();
    const float x = tlo.x + (ts.x - w) * text.AlignX() + w;
    const float y0 = tlo.y + (ts.y - h) * text.AlignY();
    // Six hundredths of the font size, but at least 2 units: size 60 gives 3.6, while size 20
    // would give 1.2 and is raised to 2.
    const float caret = std::max(2.0f, text.fontSize * 0.06f);
    const Transform& tt = text.Object().transform;
    // These points are in the text object's coordinates, not the field's, so they go through the
    // text's own transform instead of the context's ToScreen.
    auto at = [&](float lx, float ly) {
        const Vec3 p = tt.TransformPoint({lx, ly, 0.0f});
        return Vec2{p.x, p.y};
    };
    context.batch.UseSolid();
    const Vec2 p[4] = {at(x, y0 + h), at(x + caret, y0 + h), at(x + caret, y0), at(x, y0)};
    context.batch.Quad(p, ToRgba(text.color));
}

// The keyboard's focus: a ring just outside the button, over its label, in
// the button's own coordinates so that it grows and shrinks with it.
void DrawFocusRing(UiDrawable& drawable, UiDrawContext& context) {
    const Button& self = static_cast<const Button&>(drawable);
    if (!self.KeyboardFocused() || !context.rect) {
        return;
    }
    constexpr float kGap = 10.0f;
    constexpr float kWidth = 8.0f;
    const Vec2 lo = context.rect->LocalMin();
    const Vec2 size = context.rect->Size();
    // The outer edge. For a button from 0 to 100 the ring spans -18 to 118 and its inner edge lies
    // at -10 and 110.
    const float x0 = lo.x - kGap - kWidth;
    const float y0 = lo.y - kGap - kWidth;
    const float x1 = lo.x + size.x + kGap + kWidth;
    const float y1 = lo.y + size.y + kGap + kWidth;
    const Rgba8 color = ToRgba(self.focusColor);
    context.batch.UseSolid();
    auto band = [&](float ax, float ay, float bx, float by) {
        Vec2 p[4] = {{ax, by}, {bx, by}, {bx, ay}, {ax, ay}};
        context.ToScreen(p, 4);
        context.batch.Quad(p, color);
    };
    // The top and bottom bands take the full width and the side bands fit between them, so no
    // corner is painted twice, which would show with a translucent colour.
    band(x0, y1 - kWidth, x1, y1);
    band(x0, y0, x1, y0 + kWidth);
    band(x0, y0 + kWidth, x0 + kWidth, y1 - kWidth);
    band(x1 - kWidth, y0 + kWidth, x1, y1 - kWidth);
}

} // namespace

// ScrollView's clip and its release fill the second and third slots so that they enclose the
// drawing of the children. The caret and the focus ring use the third, as they must appear over
// the text and the label.
void UiPass::AddKitDrawers() {
    Draws<Image>({DrawImage, nullptr, nullptr});
    Draws<Text>({DrawText, nullptr, nullptr});
    Draws<Polyline>({DrawPolyline, nullptr, nullptr});
    Draws<ScrollView>({nullptr, ClipToViewport, EndViewportClip});
    Draws<InputField>({nullptr, nullptr, DrawCaret});
    Draws<Button>({nullptr, nullptr, DrawFocusRing});
}

} // namespace platform
