#pragma once

#include "platform/render/RenderPass.h"

#include <vector>

namespace platform {

class WorldDrawable;

// The world seen through the main camera: clears the frame to the camera's
// background, then draws every WorldDrawable of the active objects of the
// loaded scenes (layers of their own, such as canvases, excepted) far to near. Without a
// camera the frame stays black and no world is drawn.
class WorldPass : public RenderPass {
public:
    void Record(Engine& engine, DrawBatch& batch) override;

private:
    struct Item {
        float depth;
        int order;
        const WorldDrawable* drawable;
    };
    // Kept from frame to frame so that a frame allocates nothing.
    std::vector<Item> items_;
};

} // namespace platform
