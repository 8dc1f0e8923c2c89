#pragma once

namespace platform {

struct UiDrawContext;

// A component that draws itself on a canvas (an image, a text, the caret of
// an input field, the clip of a scroll view). The UI pass draws a canvas's
// objects in hierarchy order, later siblings on top; for each active object
// it calls, on each of its drawables in component order, DrawUi, then
// BeginChildren, then draws the children, then calls EndChildren in the
// reverse order. A new widget derives from Component and this and overrides
// what it needs; the pass finds it with no change of its own.
class UiDrawable {
public:
    virtual ~UiDrawable() = default;
    // Draws what the component shows, under the object's children.
    virtual void DrawUi(UiDrawContext&) {}
    // Before the children are drawn (a clip is pushed here).
    virtual void BeginChildren(UiDrawContext&) {}
    // After the children (a clip popped, or something drawn over them).
    virtual void EndChildren(UiDrawContext&) {}
};

} // namespace platform
