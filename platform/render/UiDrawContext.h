// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"

namespace platform {

class Canvas;
class DrawBatch;
class GameObject;
class RectTransform;

// What a UI drawable is handed when its object is drawn: the batch to draw
// into, the canvas (its scale, pixels per canvas unit), the object and its
// rectangle, and the way from the object's own coordinates (canvas units,
// y up) to screen pixels.
struct UiDrawContext {
    DrawBatch& batch;
    const Canvas& canvas;
    GameObject& object;
    // Null for an object without one.
    const RectTransform* rect = nullptr;

    // Pixels per canvas unit.
    float Scale() const;
    // A point of the object's own coordinates as a screen pixel.
    Vec2 ToScreen(float x, float y) const;
    // `count` such points, in place, in one walk up the object's chain.
    void ToScreen(Vec2* points, int count) const;
};

} // namespace platform
