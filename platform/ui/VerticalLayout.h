// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/Component.h"

namespace platform {

// Stacks the active children that have a RectTransform from the top of this
// object's rectangle down, `spacing` apart, inside the padding. Each child
// keeps its own height (sizeDelta.y); with `controlWidth` it is stretched to
// the width inside the padding, else centred. With `fitHeight` the object's
// own height follows its content (a scroll view's content does this).
class VerticalLayout : public Component {
public:
    float spacing = 0.0f;
    float paddingLeft = 0.0f;
    float paddingRight = 0.0f;
    float paddingTop = 0.0f;
    float paddingBottom = 0.0f;
    bool controlWidth = true;
    bool fitHeight = false;

    // Places the children; called by the canvas layout before they are laid out.
    void Arrange();
    // Height of the content as last arranged, padding included.
    float ContentHeight() const { return contentHeight_; }

private:
    float contentHeight_ = 0.0f;
};

} // namespace platform
