// SPDX-License-Identifier: MIT
#include "platform/render/WorldPass.h"

#include "platform/visual/Camera.h"
#include "platform/render/DrawBatch.h"
#include "platform/visual/LayerRoot.h"
#include "platform/visual/WorldDrawable.h"
#include "platform/visual/WorldView.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

#include <algorithm>

namespace platform {

// Collects the visible world drawables into items_, sorts them and draws each through its drawer
// or its own DrawWorld. The current scene is walked before the lasting one and parents before
// their children, and that order decides between equal items. Without a camera only the background
// is set, to opaque black.
void WorldPass::Record(Engine& engine, DrawBatch& batch) {
    Camera* camera = MainCamera(engine);
    batch.SetBackground(ToRgba(camera ? camera->background : Color{0.0f, 0.0f, 0.0f, 1.0f}));
    if (!camera) {
        return;
    }
    items_.clear();
    auto walk = [&](auto& self, GameObject& object) -> void {
        // Returning here leaves out the whole subtree, not just this object.
        if (!object.ActiveSelf() || object.IsDestroyed()) {
            return;
        }
        object.ForEachComponent<const WorldDrawable>([&](const WorldDrawable& d) {
            if (d.Shows()) {
                items_.push_back({d.DrawDepth(), d.DrawOrder(), &d, drawers_.For(d)});
            }
        });
        for (const auto& child : object.Children()) {
            self(self, *child);
        }
    };
    auto walkScene = [&](const Scene& scene) {
        for (const auto& root : scene.Roots()) {
            // Only roots are tested for a LayerRoot; one further down does not stop the walk.
            if (!root->GetComponent<LayerRoot>()) {
                walk(walk, *root);
            }
        }
    };
    if (Scene* current = engine.scenes.Current()) {
        walkScene(*current);
    }
    walkScene(engine.scenes.Lasting());
    auto before = [](const Item& a, const Item& b) {
        if (a.depth != b.depth) {
            return a.depth > b.depth;
        }
        return a.order < b.order;
    };
    // Most frames find them in order already (a board is all of one depth).
    if (!std::is_sorted(items_.begin(), items_.end(), before)) {
        // Stable, so that drawables equal in depth and order keep the order of the walk and do not
        // change places between frames.
        std::stable_sort(items_.begin(), items_.end(), before);
    }
    const WorldView view(*camera, engine.screenSize);
    for (const Item& item : items_) {
        if (item.drawer) {
            (*item.drawer)(*item.drawable, batch, view);
        } else {
            item.drawable->DrawWorld(batch, view);
        }
    }
}

} // namespace platform
