// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"
#include "platform/visual/WorldDrawable.h"
#include "platform/scene/Component.h"

#include <array>
#include <vector>

namespace platform {

// A straight line in the world from positions[0] to positions[1], given in
// its object's own coordinates and carried by its world transform; drawn as
// a quad startWidth wide at the start and endWidth at the end (scene units),
// in `color`, the line's own material colour. Sorted with the sprites by its
// world z and `order`.
class LineRenderer : public Component, public WorldDrawable {
public:
    std::array<Vec3, 2> positions{};
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    // Multiplies `color` when drawn, as a sprite's tint does.
    Color tint{1.0f, 1.0f, 1.0f, 1.0f};
    int order = 0;

    void SetPositions(const std::vector<Vec3>& points);
    void SetPosition(int index, Vec3 point) {
        positions.at(static_cast<std::size_t>(index)) = point;
    }

    bool Shows() const override;
    // The middle of the line's world z.
    float DrawDepth() const override;
    int DrawOrder() const override { return order; }
};

} // namespace platform
