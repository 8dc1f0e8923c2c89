// SPDX-License-Identifier: MIT
#include "platform/visual/SpriteRenderer.h"

#include "platform/visual/Rgba8.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"

#include <algorithm>
#include <cmath>

namespace platform {

void SpriteRenderer::SetShapeName(const std::string& name) {
    // The shape is assigned only on a match, so an unknown name throws and leaves the current one
    // unchanged.
    if (std::optional<Shape> s = ParseShape(name)) {
        shape = *s;
        return;
    }
    throw FieldError("unknown shape \"" + name + "\" (square, rounded, circle, ring or arrow)");
}

bool SpriteRenderer::Shows() const {
    // Uses the tinted colour's 8-bit alpha, so either a clear colour or a tint can hide the
    // sprite.
    return ToRgba(color.Tinted(tint)).a > 0;
}

float SpriteRenderer::DrawDepth() const {
    return Object().transform.Position().z;
}

} // namespace platform
