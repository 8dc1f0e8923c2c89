// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"
#include "platform/visual/Shape.h"
#include "platform/visual/WorldDrawable.h"
#include "platform/scene/Component.h"

#include <string>

namespace platform {

// A coloured shape in the world, `size` local units wide and high, centred
// on its object and turned, scaled and placed by its world transform. World
// drawing goes far to near (world z descending), then by `order` ascending,
// then in hierarchy order. A tile is a tinted rounded square.
class SpriteRenderer : public Component, public WorldDrawable {
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    // Multiplies `color` when drawn, channel by channel: the scene's way to
    // dim or shade a sprite whose colour code drives (a decorative board).
    Color tint{1.0f, 1.0f, 1.0f, 1.0f};
    Shape shape = Shape::Square;
    Vec2 size{1.0f, 1.0f};
    // Where the picture's centre sits, in its object's local units: it moves
    // the picture alone, never the object, its children or its hit area (a
    // tile that shakes is still judged where it stands).
    Vec2 offset{0.0f, 0.0f};
    int order = 0;

    void SetShapeName(const std::string& name);

    bool Shows() const override;
    float DrawDepth() const override;
    int DrawOrder() const override { return order; }
};

} // namespace platform
