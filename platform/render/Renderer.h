#pragma once

#include "platform/core/Math.h"
#include "platform/render/DrawList.h"
#include "platform/render/Picture.h"
#include "platform/render/Raster.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Engine;
class RenderAssets;
class RenderPass;
class TextCache;
class Window;

struct RendererOptions {
    // No window and no display: frames are only drawn, read and saved.
    bool headless = false;
    int width = 540;
    int height = 960;
    std::string title = "Tileback";
    // Show at most one frame a refresh of the display (windows only).
    bool vsync = true;
    // Where image files are looked up.
    std::string assetDir = ".";
};

// Draws the loaded scenes, in a window or headless (the same drawing either
// way): each frame the passes it was given record, in the order given, what
// their drawables draw into a DrawList, which is then drawn on the CPU by a
// Raster and copied to the window. The game draws a few hundred flat
// shapes, for which this is as fast as a software GL driver and needs a
// tenth of its memory, and a headless frame is read back for free. Owns the
// window, the pictures frames are drawn with (shapes, images, texts) and the
// passes. Throws RenderError from the constructor when there is no display
// or no font.
class Renderer {
public:
    explicit Renderer(const RendererOptions& options);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    // Adds a layer to every frame, drawn over those added before it.
    void AddPass(std::unique_ptr<RenderPass> pass);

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
    TextCache& Texts();

private:
    RendererOptions options_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<RenderAssets> assets_;
    std::vector<std::unique_ptr<RenderPass>> passes_;
    DrawList list_;
    Raster frame_;
};

} // namespace platform
