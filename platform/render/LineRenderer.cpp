/*
 * Turns a two-point line into one solid quad. Both points go through the object's transform before
 * the widths are applied, so scaling the object changes the line's length but not its thickness.
 * Visibility and drawing use the same tinted colour.
 */
#include "platform/render/LineRenderer.h"

#include "platform/render/DrawBatch.h"
#include "platform/render/Rgba8.h"
#include "platform/render/WorldView.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"

#include <cmath>

namespace platform {

// The count is checked before anything is stored, so a throw keeps the old positions.
void LineRenderer::SetPositions(const std::vector<Vec3>& points) {
    if (points.size() != 2) {
        throw FieldError("a line has exactly two positions");
    }
    positions = {points[0], points[1]};
}

bool LineRenderer::Shows() const {
    // Two equal points stay equal through any transform: a line of no length.
    const bool apart = !(positions[0].x == positions[1].x && positions[0].y == positions[1].y &&
                         positions[0].z == positions[1].z);
    return apart && ToRgba(color.Tinted(tint)).a > 0;
}

float LineRenderer::DrawDepth() const {
    const Transform& t = Object().transform;
    return (t.TransformPoint(positions[0]).z + t.TransformPoint(positions[1]).z) * 0.5f;
}

void LineRenderer::DrawWorld(DrawBatch& batch, const WorldView& view) const {
    const Transform& t = Object().transform;
    batch.UseSolid();
    const Vec3 a = t.TransformPoint(positions[0]);
    const Vec3 b = t.TransformPoint(positions[1]);
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    // Points differing only in z pass Shows but have no length here; returning avoids dividing by
    // zero.
    if (len <= 0.0f) {
        return;
    }
    // Unit normal in x and y: a run of (3, 4) has length 5 and gives (-0.8, 0.6).
    const float nx = -dy / len;
    const float ny = dx / len;
    const float ha = startWidth * 0.5f;
    const float hb = endWidth * 0.5f;
    // Corners go round the outline; swapping the last two would cross the quad.
    const Vec2 p[4] = {
        view.ToScreen({a.x + nx * ha, a.y + ny * ha, a.z}),
        view.ToScreen({b.x + nx * hb, b.y + ny * hb, b.z}),
        view.ToScreen({b.x - nx * hb, b.y - ny * hb, b.z}),
        view.ToScreen({a.x - nx * ha, a.y - ny * ha, a.z}),
    };
    batch.Quad(p, ToRgba(color.Tinted(tint)));
}

} // namespace platform
