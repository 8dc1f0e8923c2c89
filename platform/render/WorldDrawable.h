#pragma once

namespace platform {

class DrawBatch;
struct WorldView;

// A component that draws itself in the world (a sprite, a line). The world
// pass finds every one on the active objects outside canvases, sorts them
// far to near (depth descending), then by order ascending, then in hierarchy
// order, and has each draw itself. A new kind of world drawable derives from
// Component and this, and is drawn with no change to the pass.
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
    // Draws it as `view` sees it.
    virtual void DrawWorld(DrawBatch& batch, const WorldView& view) const = 0;
};

} // namespace platform
