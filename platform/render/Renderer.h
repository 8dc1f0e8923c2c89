#pragma once

#include "platform/core/Math.h"
#include "platform/render/Picture.h"
#include "platform/ui/Shape.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace platform {

class Canvas;
class Engine;
class GameObject;
class TextCache;

struct RendererOptions {
    // Hidden window on SDL's offscreen video driver: no display needed.
    bool headless = false;
    int width = 540;
    int height = 960;
    std::string title = "Tileback";
    // Wait for the display's refresh when presenting (windows only).
    bool vsync = true;
    // Where Image::sprite files are looked up.
    std::string assetDir = ".";
};

// Draws the loaded scenes with SDL_Renderer, in a window or headless (the
// same drawing either way): the world through the main Camera, far to near,
// then each canvas in hierarchy order, later siblings on top. Owns the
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
    SDL_Window* Window() const { return window_; }
    TextCache& Texts() { return *texts_; }

private:
    struct Batch;
    void DrawWorld(Engine& engine, Batch& batch);
    void UseShape(Batch& batch, Shape shape) const;
    void DrawUiObject(GameObject& object, const Canvas& canvas, Batch& batch);
    SDL_Texture* ShapeTexture(int shape) const { return shapes_[static_cast<std::size_t>(shape)]; }
    SDL_Texture* SpriteTexture(const std::string& file);
    void TargetFrame();
    void WaitForDrawing() const;

    RendererOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::vector<SDL_Texture*> shapes_;
    std::map<std::string, SDL_Texture*> sprites_;
    std::unique_ptr<TextCache> texts_;
    // Headless runs draw into this texture rather than the window: it is read
    // back in the byte order of Picture, with no conversion and no flip.
    SDL_Texture* frame_ = nullptr;
    // A presented headless frame may still be drawing: nothing on screen waits
    // for it, so the next frame does, and the driver never queues many.
    bool frameInFlight_ = false;
    // Clip rectangles of the scroll views being drawn, innermost last: x, y, w, h.
    std::vector<std::array<int, 4>> clips_;
};

} // namespace platform
