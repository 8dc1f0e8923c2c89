#pragma once

#include "platform/core/Math.h"
#include "platform/render/Picture.h"
#include "platform/render/Raster.h"
#include "platform/ui/Shape.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace platform {

class Canvas;
class Engine;
class GameObject;
class TextCache;

struct RendererOptions {
    // No window and no display: frames are only drawn, read and saved.
    bool headless = false;
    int width = 540;
    int height = 960;
    std::string title = "Tileback";
    // Show at most one frame a refresh of the display (windows only).
    bool vsync = true;
    // Where Image::sprite files are looked up.
    std::string assetDir = ".";
};

// Draws the loaded scenes, in a window or headless (the same drawing either
// way): the world through the main Camera, far to near, then each canvas in
// hierarchy order, later siblings on top. Frames are drawn on the CPU by a
// Raster and copied to the window's surface: the game draws a few hundred
// flat shapes, for which this is as fast as a software GL driver and needs a
// tenth of its memory, and a headless frame is read back for free. Owns the
// window, the generated shape textures and the text cache. Throws
// RenderError from the constructor when there is no display or no font.
class Renderer {
public:
    explicit Renderer(const RendererOptions& options);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    // Draws one frame of the engine's scenes, not yet shown.
    void Draw(Engine& engine);
    // Shows the drawn frame; read pixels before this.
    void Present();
    // The frame drawn, before it is presented.
    Picture ReadPixels() const;
    // Saves the frame drawn as PNG; throws RenderError if it cannot.
    void SavePng(const std::string& path) const;

    // The drawing surface in pixels (larger than the window on high-DPI screens).
    Vec2 DrawableSize() const;
    // Drawable pixels per window coordinate (mouse events come in the latter).
    Vec2 PixelRatio() const;
    void ToggleFullscreen();
    TextCache& Texts() { return *texts_; }

private:
    struct Batch;
    void DrawWorld(Engine& engine, Batch& batch);
    void UseShape(Batch& batch, Shape shape) const;
    void DrawUiObject(GameObject& object, const Canvas& canvas, Batch& batch);
    RasterTexture* ShapeTexture(Shape shape) const {
        return shapes_[static_cast<std::size_t>(shape)].get();
    }
    RasterTexture* SpriteTexture(const std::string& file);
    // Waits until a refresh's time has passed since the last frame shown.
    void Pace();

    RendererOptions options_;
    SDL_Window* window_ = nullptr;
    Raster frame_;
    // By Shape; none for Square, a plain colour.
    std::vector<std::unique_ptr<RasterTexture>> shapes_;
    // Image files, null for one that cannot be loaded.
    std::map<std::string, std::unique_ptr<RasterTexture>> sprites_;
    std::unique_ptr<TextCache> texts_;
    // When the next frame may be shown, in performance-counter ticks.
    std::uint64_t nextShow_ = 0;
    // Clip rectangles of the scroll views being drawn, innermost last: x, y, w, h.
    std::vector<std::array<int, 4>> clips_;
};

} // namespace platform
