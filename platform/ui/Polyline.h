#pragma once

#include "platform/core/Math.h"
#include "platform/ui/Graphic.h"

#include <vector>

namespace platform {

// A UI line through points given as fractions of its object's rectangle
// (0,0 the lower left corner, 1,1 the upper right), `width` canvas units
// wide, solid or in dashes of `dash` units, with a square mark `marker`
// units wide at each point (0: none). A graph's series is one: a scene
// sets its points, the drawing side draws it. Catches no pointers.
class Polyline : public Graphic {
public:
    Polyline() { raycastTarget = false; }

    std::vector<Vec2> points;
    float width = 4.0f;
    float dash = 0.0f;
    float marker = 0.0f;
    // Whether the segments are drawn (a series of marks alone has none).
    bool connect = true;
};

} // namespace platform
