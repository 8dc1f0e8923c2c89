// SPDX-License-Identifier: MIT
#include "platform/ui/Canvas.h"

#include "platform/scene/Engine.h"
#include "platform/ui/LandscapeRect.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/VerticalLayout.h"
#include "platform/visual/Orientation.h"

#include <algorithm>

namespace platform {

// Fits root canvases to the screen and lays out the objects below them. LayoutCanvases calls
// Layout on each active root canvas; Layout derives the scale and size, then walks nodes_, a flat
// list that GatherNodes fills parent first, so one forward pass has each parent's result before
// its children need it. GatherNodes recurses depth first and names a parent by index, since
// push_back may move the nodes. The list is rebuilt when the scenes' tree version changes.
// CanvasesInDrawOrder collects the same roots and sorts them, and CanvasOf climbs to an object's
// root.
void Canvas::GatherNodes(GameObject& object, std::size_t parent) {
    for (const auto& child : object.Children()) {
        Node node;
        node.rect = child->GetComponent<RectTransform>();
        // Looked up only beside a RectTransform, because Apply needs one to write to.
        node.landscape = node.rect ? child->GetComponent<LandscapeRect>() : nullptr;
        node.arrange = child->GetComponent<VerticalLayout>();
        node.parent = parent;
        nodes_.push_back(node);
        GatherNodes(*child, nodes_.size() - 1);
    }
}

void Canvas::Layout(Vec2 screenSize) {
    const bool landscape = IsLandscape(screenSize);
    const Vec2 reference =
        landscape && landscapeResolution.x > 0.0f && landscapeResolution.y > 0.0f
            ? landscapeResolution
            : referenceResolution;
    const float sx = screenSize.x / reference.x;
    const float sy = screenSize.y / reference.y;
    // With no landscape reference, a 2160 × 1920 screen against 1080 × 1920 gives ratios 2 and 1,
    // so the scale is 1 and the canvas 2160 × 1920 units. The floor keeps the divisions below from
    // dividing by zero on a screen of no size.
    scale_ = std::max(1e-6f, std::min(sx, sy));
    size_ = {screenSize.x / scale_, screenSize.y / scale_};
    Transform& t = Object().transform;
    t.localPosition = {screenSize.x * 0.5f, screenSize.y * 0.5f, 0.0f};
    t.localScale = {scale_, -scale_, 1.0f};
    t.localEulerAngles = {};
    if (const std::uint64_t version = GetEngine().scenes.TreeVersion(); version != nodesVersion_) {
        nodes_.clear();
        rootArrange_ = Object().GetComponent<VerticalLayout>();
        GatherNodes(Object(), kRoot);
        nodesVersion_ = version;
    }
    // Each object against its parent's rectangle as laid out just before:
    // a parent's layout arranges its children, then each child and its own
    // children follow in order.
    if (rootArrange_) {
        rootArrange_->Arrange();
    }
    for (Node& node : nodes_) {
        const bool top = node.parent == kRoot;
        const Vec2 size = top ? size_ : nodes_[node.parent].childSize;
        const Vec2 pivot = top ? Vec2{0.5f, 0.5f} : nodes_[node.parent].childPivot;
        if (node.rect) {
            // Must come before rect->Layout, which reads the anchors, position and size this may
            // change.
            if (node.landscape) {
                node.landscape->Apply(*node.rect, landscape);
            }
            node.rect->Layout(size, pivot);
            node.childSize = node.rect->Size();
            node.childPivot = node.rect->pivot;
        } else {
            // Without a rectangle the object counts as a point: its children's anchors all fall on
            // its origin, and their size is sizeDelta alone.
            node.childSize = {0.0f, 0.0f};
            node.childPivot = {0.5f, 0.5f};
        }
        if (node.arrange) {
            node.arrange->Arrange();
        }
    }
}

void CanvasesInDrawOrder(Engine& engine, std::vector<Canvas*>& out) {
    out.clear();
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
    if (out.size() > 1) {
        // Stable, so canvases of equal sortingOrder keep the order collected: the current scene's
        // roots before the lasting ones.
        std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
            return a->sortingOrder < b->sortingOrder;
        });
    }
}

std::vector<Canvas*> CanvasesInDrawOrder(Engine& engine) {
    std::vector<Canvas*> out;
    CanvasesInDrawOrder(engine, out);
    return out;
}

void LayoutCanvases(Engine& engine) {
    // Each canvas lays out its own tree alone, so their order does not matter.
    auto layOut = [&engine](const Scene& scene) {
        for (const auto& root : scene.Roots()) {
            if (root->ActiveInHierarchy()) {
                if (auto* canvas = root->GetComponent<Canvas>()) {
                    canvas->Layout(engine.screenSize);
                }
            }
        }
    };
    if (Scene* current = engine.scenes.Current()) {
        layOut(*current);
    }
    layOut(engine.scenes.Lasting());
}

Canvas* CanvasOf(const GameObject& object) {
    const GameObject* root = &object;
    while (root->Parent()) {
        root = root->Parent();
    }
    return root->GetComponent<Canvas>();
}

} // namespace platform
