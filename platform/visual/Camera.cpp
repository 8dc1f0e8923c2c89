// SPDX-License-Identifier: MIT
#include "platform/visual/Camera.h"

#include "platform/visual/Orientation.h"
#include "platform/visual/WorldView.h"
#include "platform/scene/Engine.h"

namespace platform {

float Camera::SizeFor(Vec2 screen) const {
    return landscapeSize > 0.0f && IsLandscape(screen) ? landscapeSize : size;
}

float Camera::PixelsPerUnit(Vec2 screen) const {
    const float s = SizeFor(screen);
    // Written as a negation so that a NaN size is caught along with zero and negative ones, before
    // it becomes a divisor.
    if (!(s > 0.0f)) {
        return 1.0f;
    }
    // On a narrow screen the width sets the scale. With size 5 and minAspect 0.5, 400 by 1000
    // pixels give 80 pixels a unit instead of 100, so 5 units still fit across.
    if (minAspect > 0.0f && screen.x < screen.y * minAspect) {
        return screen.x / (2.0f * s * minAspect);
    }
    return screen.y / (2.0f * s);
}

Vec3 Camera::Eye(Vec2 screen) const {
    const Vec3 own = Object().transform.Position();
    if (!(landscapeSize > 0.0f) || !IsLandscape(screen)) {
        return own;
    }
    const float ppu = PixelsPerUnit(screen);
    // Half the screen's width in units leads from its left edge to its centre. At 100 pixels a
    // unit, 1600 pixels wide, centre x 0 and inset 4, the eye is at x = 4 and the left edge at -4.
    return {landscapeCentre.x + screen.x * 0.5f / ppu - landscapeInset, landscapeCentre.y, own.z};
}

WorldView::WorldView(const Camera& c, Vec2 size)
    : camera(&c), screen(size), eye_(c.Eye(size)), ppu_(c.PixelsPerUnit(size)) {
}

Vec2 Camera::WorldToScreen(Vec3 world, Vec2 screen) const {
    return WorldView(*this, screen).ToScreen(world);
}

Vec2 Camera::ScreenToWorld(Vec2 pixel, Vec2 screen) const {
    const Vec3 c = Eye(screen);
    const float ppu = PixelsPerUnit(screen);
    // The y term is subtracted because pixels count downwards while scene y points up.
    return {c.x + (pixel.x - screen.x * 0.5f) / ppu, c.y - (pixel.y - screen.y * 0.5f) / ppu};
}

Camera* MainCamera(Engine& engine) {
    return engine.scenes.FindObjectOfType<Camera>();
}

} // namespace platform
