// SPDX-License-Identifier: MIT
#include "platform/render/UiPass.h"

#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/render/UiDrawContext.h"
#include "platform/ui/UiDrawable.h"

#include <algorithm>

namespace platform {

// Turns a UI object's local points into screen positions for its drawables, and walks the
// canvases' object trees to draw them. Record lays out the canvases before drawing anything, then
// gives each canvas's children to DrawObject, which calls itself for theirs. That recursion shares
// drawables_ as a stack: an object pushes its run, its children push theirs above it, and each run
// is cut off when its object is done.
float UiDrawContext::Scale() const {
    return canvas.ScaleFactor();
}

Vec2 UiDrawContext::ToScreen(float x, float y) const {
    const Vec3 p = object.transform.TransformPoint({x, y, 0.0f});
    return {p.x, p.y};
}

// Works in place, through a stack buffer of 16 points: 40 points go as 16, 16 and 8.
void UiDrawContext::ToScreen(Vec2* points, int count) const {
    Vec3 at[16];
    for (int done = 0; done < count;) {
        const int n = std::min(count - done, 16);
        for (int k = 0; k < n; ++k) {
            at[k] = {points[done + k].x, points[done + k].y, 0.0f};
        }
        object.transform.TransformPoints(at, static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) {
            points[done + k] = {at[k].x, at[k].y};
        }
        done += n;
    }
}

void UiPass::Record(Engine& engine, DrawBatch& batch) {
    LayoutCanvases(engine);
    for (Canvas* canvas : CanvasesInDrawOrder(engine)) {
        for (const auto& child : canvas->Object().Children()) {
            DrawObject(*child, *canvas, batch);
        }
    }
}

void UiPass::DrawObject(GameObject& object, const Canvas& canvas, DrawBatch& batch) {
    if (!object.ActiveSelf() || object.IsDestroyed()) {
        return;
    }
    UiDrawContext context{batch, canvas, object, object.GetComponent<RectTransform>()};
    // The run is kept as indices because the children push onto the same vector, which may move
    // its storage.
    const std::size_t first = drawables_.size();
    object.ForEachComponent<UiDrawable>(
        [&](UiDrawable& d) { drawables_.emplace_back(&d, drawers_.For(d)); });
    const std::size_t last = drawables_.size();
    for (std::size_t i = first; i < last; ++i) {
        const auto [drawable, drawer] = drawables_[i];
        // A drawer replaces the virtual calls entirely: where one of its functions is null,
        // nothing is called instead.
        if (!drawer) {
            drawable->DrawUi(context);
        } else if (drawer->drawUi) {
            drawer->drawUi(*drawable, context);
        }
    }
    for (std::size_t i = first; i < last; ++i) {
        const auto [drawable, drawer] = drawables_[i];
        if (!drawer) {
            drawable->BeginChildren(context);
        } else if (drawer->beginChildren) {
            drawer->beginChildren(*drawable, context);
        }
    }
    for (const auto& child : object.Children()) {
        DrawObject(*child, canvas, batch);
    }
    // Backwards, so that the pairs nest: with drawables A and B, A begins, B begins, the children
    // draw, B ends, A ends.
    for (std::size_t i = last; i > first; --i) {
        const auto [drawable, drawer] = drawables_[i - 1];
        if (!drawer) {
            drawable->EndChildren(context);
        } else if (drawer->endChildren) {
            drawer->endChildren(*drawable, context);
        }
    }
    drawables_.resize(first);
}

} // namespace platform
