// SPDX-License-Identifier: MIT
#pragma once

#include "platform/render/DrawerTable.h"
#include "platform/render/RenderPass.h"
#include "platform/ui/UiDrawable.h"

#include <utility>
#include <vector>

namespace platform {

class Canvas;
class GameObject;
struct UiDrawContext;

// How one kind of UI drawable is drawn: what it shows under its object's
// children, and what comes before and after them (a clip pushed and popped,
// a caret drawn over them). Each may be null.
struct UiDrawer {
    void (*drawUi)(UiDrawable&, UiDrawContext&) = nullptr;
    void (*beginChildren)(UiDrawable&, UiDrawContext&) = nullptr;
    void (*endChildren)(UiDrawable&, UiDrawContext&) = nullptr;
};

// The UI layer of a frame: lays out every active canvas for the screen,
// then draws them in ascending sorting order (then in hierarchy order),
// each canvas's objects in hierarchy order, later siblings on top, through
// the UiDrawable components they carry: with the drawer of their type, or
// else through their own virtual calls.
class UiPass : public RenderPass {
public:
    // Knows the kit's widgets: Image, Text, ScrollView and InputField.
    UiPass() { AddKitDrawers(); }

    // Draws drawables of type T (and of types derived from it without a
    // drawer of their own) with `drawer`.
    template <class T> void Draws(UiDrawer drawer) { drawers_.Add<T>(drawer); }

    void Record(Engine& engine, DrawBatch& batch) override;

private:
    void AddKitDrawers();
    void DrawObject(GameObject& object, const Canvas& canvas, DrawBatch& batch);

    DrawerTable<UiDrawable, UiDrawer> drawers_;
    // The drawables of the objects being drawn with their drawers (null: the
    // drawable's own calls), one run an object, innermost last; kept from
    // frame to frame so that a frame allocates nothing.
    std::vector<std::pair<UiDrawable*, const UiDrawer*>> drawables_;
};

} // namespace platform
