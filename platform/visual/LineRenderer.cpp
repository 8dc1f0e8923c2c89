// SPDX-License-Identifier: MIT
#include "platform/visual/LineRenderer.h"

#include "platform/visual/Rgba8.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"

#include <cmath>

namespace platform {

void LineRenderer::SetPositions(const std::vector<Vec3>& points) {
    // Checked before the assignment, so a wrong count throws and leaves the old positions in
    // place.
    if (points.size() != 2) {
        throw FieldError("a line has exactly two positions");
    }
    positions = {points[0], points[1]};
}

bool LineRenderer::Shows() const {
    // Two equal points stay equal through any transform: a line of no length.
    const bool apart = !(positions[0].x == positions[1].x && positions[0].y == positions[1].y &&
                         positions[0].z == positions[1].z);
    // Alpha is tested after rounding to 8 bits: a tinted alpha of 0.001 becomes 0 and hides the
    // line, while 0.002 becomes 1 and shows it.
    return apart && ToRgba(color.Tinted(tint)).a > 0;
}

float LineRenderer::DrawDepth() const {
    const Transform& t = Object().transform;
    // Both ends are transformed before averaging, since rotation can change their z; world depths
    // 2 and 4 give 3.
    return (t.TransformPoint(positions[0]).z + t.TransformPoint(positions[1]).z) * 0.5f;
}

} // namespace platform
