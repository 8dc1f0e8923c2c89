// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"
#include "platform/visual/LayerRoot.h"
#include "platform/scene/Component.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class Engine;
class GameObject;
class LandscapeRect;
class RectTransform;
class VerticalLayout;

// The root of a screen-space UI layer. Its objects are laid out in canvas
// units (y up) on a reference resolution of 1080 × 1920, scaled to the screen
// by "expand": the scale is the largest at which the whole reference
// rectangle fits (min(width / 1080, height / 1920)), and the canvas rectangle
// then covers the whole screen, so it is at least 1080 × 1920 units and wider
// or taller on other shapes of window. Stretched children (a fade mask) thus
// cover the whole screen, and fixed ones keep their size.
//
// The canvas object's own transform maps canvas units to screen pixels: its
// origin is the screen centre and its scale (s, -s, 1). World positions of
// canvas objects are therefore screen pixels, y down, the same pixels the
// Input reports: transform.SetPosition({px, py, 0}) puts a child at that pixel.
// The layout owns the canvas object's transform. A canvas is a layer of its
// own: the UI pass draws it, over the world.
//
// On a landscape screen (IsLandscape) a canvas with a `landscapeResolution`
// is fitted to that instead, and each of its objects with a LandscapeRect
// takes its landscape place.
class Canvas : public Component, public LayerRoot {
public:
    Vec2 referenceResolution{1080.0f, 1920.0f};
    // The reference on a landscape screen; (0, 0): referenceResolution there too.
    Vec2 landscapeResolution{0.0f, 0.0f};
    // Canvases draw in ascending order, then in hierarchy order.
    int sortingOrder = 0;

    // Pixels per canvas unit, as last laid out.
    float ScaleFactor() const { return scale_; }
    // The canvas rectangle in canvas units.
    Vec2 Size() const { return size_; }

    // Fits the canvas to a screen of that many pixels and lays out its tree.
    void Layout(Vec2 screenSize);

private:
    // The canvas's tree in the order the layout visits it (each object
    // before its children, children in order), with the parts of each
    // object the layout uses: walked and looked up again only when the
    // scene's trees have changed, not every frame.
    struct Node {
        RectTransform* rect = nullptr;
        LandscapeRect* landscape = nullptr;
        VerticalLayout* arrange = nullptr;
        // The node of the object's parent, or kRoot for the canvas object.
        std::size_t parent = 0;
        // What the object's children are laid out against, this layout.
        Vec2 childSize;
        Vec2 childPivot;
    };
    static constexpr std::size_t kRoot = static_cast<std::size_t>(-1);
    void GatherNodes(GameObject& object, std::size_t parent);

    float scale_ = 1.0f;
    Vec2 size_{1080.0f, 1920.0f};
    std::vector<Node> nodes_;
    VerticalLayout* rootArrange_ = nullptr;
    // The scenes' tree version nodes_ was gathered at; 0: never.
    std::uint64_t nodesVersion_ = 0;
};

// The active canvases at the roots of the loaded scenes, in drawing order.
std::vector<Canvas*> CanvasesInDrawOrder(Engine& engine);
// The same, into `out` (emptied first), for a caller that asks every frame.
void CanvasesInDrawOrder(Engine& engine, std::vector<Canvas*>& out);
// Lays out every active canvas for the engine's screen size.
void LayoutCanvases(Engine& engine);
// The canvas an object is drawn on (its root's), or null for a world object.
Canvas* CanvasOf(const class GameObject& object);

} // namespace platform
