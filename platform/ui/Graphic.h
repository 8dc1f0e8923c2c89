// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/UiDrawable.h"

namespace platform {

// What UI images and texts share: a colour with alpha (channels above 1 are
// clamped when drawn) and whether the element catches pointers. A widget
// (a button) may tint it; the tint multiplies the colour when drawn and
// leaves `color` as the game set it. Each kind draws itself (DrawUi).
class Graphic : public Component, public UiDrawable {
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    // Pointers over a raycast target are taken by the UI and hit no world object.
    bool raycastTarget = true;

    // The multiplier a widget puts on the colour; opaque white unless tinted.
    Color tint{1.0f, 1.0f, 1.0f, 1.0f};
    // The colour to draw: color × tint, channel by channel.
    Color DrawColor() const {
        return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
    }
};

} // namespace platform
