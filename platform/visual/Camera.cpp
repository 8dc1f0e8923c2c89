// SPDX-License-Identifier: MIT
#include "platform/visual/Camera.h"

#include "platform/visual/WorldView.h"
#include "platform/scene/Engine.h"

namespace platform {

float Camera::PixelsPerUnit(Vec2 screen) const {
    return size > 0.0f ? screen.y / (2.0f * size) : 1.0f;
}

WorldView::WorldView(const Camera& c, Vec2 size)
    : camera(&c), screen(size), eye_(c.Object().transform.Position()), ppu_(c.PixelsPerUnit(size)) {
}

Vec2 Camera::WorldToScreen(Vec3 world, Vec2 screen) const {
    return WorldView(*this, screen).ToScreen(world);
}

Vec2 Camera::ScreenToWorld(Vec2 pixel, Vec2 screen) const {
    const Vec3 c = Object().transform.Position();
    const float ppu = PixelsPerUnit(screen);
    return {c.x + (pixel.x - screen.x * 0.5f) / ppu, c.y - (pixel.y - screen.y * 0.5f) / ppu};
}

Camera* MainCamera(Engine& engine) {
    return engine.scenes.FindObjectOfType<Camera>();
}

} // namespace platform
