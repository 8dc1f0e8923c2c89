// SPDX-License-Identifier: MIT
#pragma once

namespace platform {

struct UiDrawContext;

// A component shown on a canvas (an image, a text, the caret of an input
// field, the clip of a scroll view). The UI pass draws a canvas's objects in
// hierarchy order, later siblings on top; for each active object it draws,
// for each of its drawables in component order, what it shows, then what
// comes before its children, then the children, then what comes after them,
// in the reverse order. The kit's own widgets are plain data that the
// drawing side knows how to draw (the simulation runs without it); a new
// widget either overrides the three calls below, in a library that links
// the drawing, or is given a drawer of its own (UiPass::Draws). Either way
// the pass finds it with no change of its own.
class UiDrawable {
public:
    virtual ~UiDrawable() = default;
    // What the component shows, under the object's children, when the pass
    // has no drawer for its type (likewise the two below).
    virtual void DrawUi(UiDrawContext&) {}
    // Before the children are drawn (a clip is pushed here).
    virtual void BeginChildren(UiDrawContext&) {}
    // After the children (a clip popped, or something drawn over them).
    virtual void EndChildren(UiDrawContext&) {}
};

} // namespace platform
