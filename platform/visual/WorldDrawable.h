// SPDX-License-Identifier: MIT
#pragma once

namespace platform {

class DrawBatch;
struct WorldView;

// A component shown in the world (a sprite, a line). The world pass finds
// every one on the active objects outside canvases, sorts them far to near
// (depth descending), then by order ascending, then in hierarchy order, and
// draws each. The engine's own kinds are plain data that the drawing side
// knows how to draw (the simulation runs without it); a new kind either
// overrides DrawWorld, in a library that links the drawing, or is given a
// drawer of its own (WorldPass::Draws). Either way the pass needs no change.
class WorldDrawable {
public:
    virtual ~WorldDrawable() = default;
    // False when drawing it would put nothing on the screen (it is wholly
    // transparent, or a line of no length): the pass then leaves it out
    // before asking its depth, as a decorative board hides most of its own.
    virtual bool Shows() const { return true; }
    // Its depth in the world (larger z is farther, drawn first).
    virtual float DrawDepth() const = 0;
    // Its place among drawables of equal depth (smaller first).
    virtual int DrawOrder() const = 0;
    // Draws it as `view` sees it, when the pass has no drawer for its type.
    virtual void DrawWorld(DrawBatch& /*batch*/, const WorldView& /*view*/) const {}
};

} // namespace platform
