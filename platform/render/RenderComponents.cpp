/*
 * Ties the names of three drawing components and their fields to the C++ members that hold them,
 * through a ComponentRegistry. Most fields are registered as plain member pointers. A sprite's
 * shape and a line's positions go through setters instead, because their input has to be parsed or
 * counted first. Both setters check before they assign, so a FieldError leaves the component with
 * the value it had.
 */
#include "platform/render/RenderComponents.h"

#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {

void SpriteRenderer::SetShapeName(const std::string& name) {
    if (std::optional<Shape> s = ParseShape(name)) {
        shape = *s;
        return;
    }
    throw FieldError("unknown shape \"" + name + "\" (square, rounded, circle, ring or arrow)");
}

void LineRenderer::SetPositions(const std::vector<Vec3>& points) {
    if (points.size() != 2) {
        throw FieldError("a line has exactly two positions");
    }
    positions = {points[0], points[1]};
}

void RegisterRenderComponents(ComponentRegistry& registry) {
    registry.Register<Camera>("Camera").Field("size", &Camera::size).Field("background", &Camera::background);
    registry.Register<SpriteRenderer>("SpriteRenderer")
        .Field("color", &SpriteRenderer::color)
        .Property("shape", &SpriteRenderer::SetShapeName)
        .Field("size", &SpriteRenderer::size)
        .Field("order", &SpriteRenderer::order);
    registry.Register<LineRenderer>("LineRenderer")
        .Property("positions", &LineRenderer::SetPositions)
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("color", &LineRenderer::color)
        .Field("order", &LineRenderer::order);
}

} // namespace platform
