// SPDX-License-Identifier: MIT
#include "platform/ui/Image.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace platform {

// Looks the name up through ParseShape; an unknown name throws FieldError and leaves the shape as
// it was, since only a match assigns it.
void Image::SetShapeName(const std::string& name) {
    if (std::optional<Shape> s = ParseShape(name)) {
        shape = *s;
        return;
    }
    throw FieldError("unknown shape \"" + name + "\" (square, rounded, circle, ring or arrow)");
}

} // namespace platform
