#include "platform/render/Camera.h"

#include "platform/scene/Engine.h"

namespace platform {

float Camera::PixelsPerUnit(Vec2 screen) const {
    return size > 0.0f ? screen.y / (2.0f * size) : 1.0f;
}

Vec2 Camera::WorldToScreen(Vec3 world, Vec2 screen) const {
    const Vec3 c = Object().transform.Position();
    const float ppu = PixelsPerUnit(screen);
    return {screen.x * 0.5f + (world.x - c.x) * ppu, screen.y * 0.5f - (world.y - c.y) * ppu};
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
