// SPDX-License-Identifier: MIT
#pragma once

#include "platform/visual/Shape.h"
#include "platform/ui/Graphic.h"

#include <string>

namespace platform {

// A UI image: its object's RectTransform filled with a built-in shape, or
// with a picture file, tinted by `color`. The fade mask is one.
class Image : public Graphic {
public:
    Shape shape = Shape::Square;
    // A PNG under the scenes directory drawn in place of the shape, if set.
    std::string sprite;

    void SetShapeName(const std::string& name);
};

} // namespace platform
