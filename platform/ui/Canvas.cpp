// SPDX-License-Identifier: MIT
#include "platform/ui/Canvas.h"

#include "platform/scene/Engine.h"
#include "platform/ui/LandscapeRect.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/VerticalLayout.h"
#include "platform/visual/Orientation.h"

#include <algorithm>

namespace platform {

namespace {
void LayoutChildren(GameObject& parent, Vec2 size, Vec2 pivot, bool landscape) {
    if (auto* layout = parent.GetComponent<VerticalLayout>()) {
        layout->Arrange();
    }
    for (const auto& child : parent.Children()) {
        if (auto* rect = child->GetComponent<RectTransform>()) {
            if (auto* turn = child->GetComponent<LandscapeRect>()) {
                turn->Apply(*rect, landscape);
            }
            rect->Layout(size, pivot);
            LayoutChildren(*child, rect->Size(), rect->pivot, landscape);
        } else {
            LayoutChildren(*child, {0.0f, 0.0f}, {0.5f, 0.5f}, landscape);
        }
    }
}
} // namespace

void Canvas::Layout(Vec2 screenSize) {
    const bool landscape = IsLandscape(screenSize);
    const Vec2 reference =
        landscape && landscapeResolution.x > 0.0f && landscapeResolution.y > 0.0f
            ? landscapeResolution
            : referenceResolution;
    const float sx = screenSize.x / reference.x;
    const float sy = screenSize.y / reference.y;
    scale_ = std::max(1e-6f, std::min(sx, sy));
    size_ = {screenSize.x / scale_, screenSize.y / scale_};
    Transform& t = Object().transform;
    t.localPosition = {screenSize.x * 0.5f, screenSize.y * 0.5f, 0.0f};
    t.localScale = {scale_, -scale_, 1.0f};
    t.localEulerAngles = {};
    LayoutChildren(Object(), size_, {0.5f, 0.5f}, landscape);
}

std::vector<Canvas*> CanvasesInDrawOrder(Engine& engine) {
    std::vector<Canvas*> out;
    auto collect = [&out](const Scene& scene) {
        for (const auto& root : scene.Roots()) {
            if (!root->ActiveInHierarchy()) {
                continue;
            }
            if (auto* canvas = root->GetComponent<Canvas>()) {
                out.push_back(canvas);
            }
        }
    };
    if (Scene* current = engine.scenes.Current()) {
        collect(*current);
    }
    collect(engine.scenes.Lasting());
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void LayoutCanvases(Engine& engine) {
    for (Canvas* canvas : CanvasesInDrawOrder(engine)) {
        canvas->Layout(engine.screenSize);
    }
}

Canvas* CanvasOf(const GameObject& object) {
    const GameObject* root = &object;
    while (root->Parent()) {
        root = root->Parent();
    }
    return root->GetComponent<Canvas>();
}

} // namespace platform
