// SPDX-License-Identifier: MIT
#pragma once

namespace platform {

class DrawBatch;
class Engine;

// One layer of a frame (the world, a UI): it walks the engine's scenes and
// has each drawable it finds draw itself into the batch. The Renderer runs
// the passes it was given in the order it was given them, later ones on
// top; whoever puts the game together chooses them.
class RenderPass {
public:
    virtual ~RenderPass() = default;
    // Adds this layer of the engine's scenes to the frame being recorded.
    virtual void Record(Engine& engine, DrawBatch& batch) = 0;
};

} // namespace platform
