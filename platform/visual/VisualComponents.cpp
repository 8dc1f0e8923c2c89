// SPDX-License-Identifier: MIT
#include "platform/visual/VisualComponents.h"

#include "platform/visual/Camera.h"
#include "platform/visual/LineRenderer.h"
#include "platform/visual/SpriteRenderer.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {

void RegisterVisualComponents(ComponentRegistry& registry) {
    // The number pairs are ranges: size starts just above zero, while minAspect and landscapeSize
    // admit zero itself.
    registry.Register<Camera>("Camera")
        .Field("size", &Camera::size, {0.001, 1e6})
        .Field("background", &Camera::background)
        .Field("minAspect", &Camera::minAspect, {0.0, 100.0})
        .Field("landscapeSize", &Camera::landscapeSize, {0.0, 1e6})
        .Field("landscapeCentre", &Camera::landscapeCentre)
        .Field("landscapeInset", &Camera::landscapeInset);
    // Scene data finds each member by its quoted key, so renaming a key breaks the scenes that use
    // it. The shape goes through SetShapeName because the data gives it as a string while the
    // member is an enum.
    registry.Register<SpriteRenderer>("SpriteRenderer")
        .Field("color", &SpriteRenderer::color)
        .Field("tint", &SpriteRenderer::tint)
        .Property("shape", &SpriteRenderer::SetShapeName)
        .Field("size", &SpriteRenderer::size)
        .Field("offset", &SpriteRenderer::offset)
        .Field("order", &SpriteRenderer::order);
    // The positions go through a setter; the other keys are bound straight to their members.
    registry.Register<LineRenderer>("LineRenderer")
        .Property("positions", &LineRenderer::SetPositions)
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("color", &LineRenderer::color)
        .Field("tint", &LineRenderer::tint)
        .Field("order", &LineRenderer::order);
}

} // namespace platform
