#pragma once

#include "platform/render/RenderPass.h"

#include <vector>

namespace platform {

class Canvas;
class GameObject;
class UiDrawable;

// The UI layer of a frame: lays out every active canvas for the screen,
// then draws them in ascending sorting order (then in hierarchy order),
// each canvas's objects in hierarchy order, later siblings on top, through
// the UiDrawable components they carry.
class UiPass : public RenderPass {
public:
    void Record(Engine& engine, DrawBatch& batch) override;

private:
    void DrawObject(GameObject& object, const Canvas& canvas, DrawBatch& batch);
    // The drawables of the objects being drawn, one run an object, innermost
    // last; kept from frame to frame so that a frame allocates nothing.
    std::vector<UiDrawable*> drawables_;
};

} // namespace platform
