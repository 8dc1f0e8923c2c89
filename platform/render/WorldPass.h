// SPDX-License-Identifier: MIT
#pragma once

#include "platform/render/DrawerTable.h"
#include "platform/render/RenderPass.h"
#include "platform/visual/WorldDrawable.h"

#include <vector>

namespace platform {

// How one kind of world drawable is drawn, as the view sees it.
using WorldDrawer = void (*)(const WorldDrawable&, DrawBatch&, const WorldView&);

// The world seen through the main camera: clears the frame to the camera's
// background, then draws every WorldDrawable of the active objects of the
// loaded scenes (layers of their own, such as canvases, excepted) far to
// near, with the drawer of its type or else through its own DrawWorld.
// Without a camera the frame stays black and no world is drawn.
class WorldPass : public RenderPass {
public:
    // Knows the engine's drawables: SpriteRenderer and LineRenderer.
    WorldPass() { AddEngineDrawers(); }

    // Draws drawables of type T (and of types derived from it without a
    // drawer of their own) with `drawer`.
    template <class T> void Draws(WorldDrawer drawer) { drawers_.Add<T>(drawer); }

    void Record(Engine& engine, DrawBatch& batch) override;

private:
    void AddEngineDrawers();

    struct Item {
        float depth;
        int order;
        const WorldDrawable* drawable;
        // Null: the drawable's own DrawWorld.
        const WorldDrawer* drawer;
    };
    DrawerTable<WorldDrawable, WorldDrawer> drawers_;
    // Kept from frame to frame so that a frame allocates nothing.
    std::vector<Item> items_;
};

} // namespace platform
