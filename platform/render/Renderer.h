// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"
#include "platform/render/DamageGrid.h"
#include "platform/render/DrawList.h"
#include "platform/render/FrameChanges.h"
#include "platform/render/Picture.h"
#include "platform/render/Raster.h"
#include "platform/render/RenderWorkers.h"
#include "platform/render/ShowHook.h"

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
    // The folders to look for the game's own fonts in, first first (see
    // FindFonts); none leaves the fonts to fontconfig.
    std::vector<std::string> fontDirs;
    // Threads that draw a frame, the caller's included; 0 follows the
    // machine's cores, 1 draws on the calling thread alone.
    int threads = 0;
    // Draw and show only what changed since the last frame (else all of it).
    bool trackChanges = true;
    // A check for tests: each frame is also drawn whole and compared with
    // what drawing only the changes gave (see CheckFailures()).
    bool checkChanges = false;
};

// Draws the loaded scenes, in a window or headless (the same drawing either
// way): each frame the passes it was given record, in the order given, what
// their drawables draw into a DrawList, which is then drawn on the CPU by a
// Raster and copied to the window. The game draws a few hundred flat
// shapes, for which this is as fast as a software GL driver and needs a
// tenth of its memory, and a headless frame is read back for free.
//
// Only the parts of the frame whose draw commands changed since the frame
// before are drawn again, and only the parts changed since the last frame
// shown are copied to the window: a frame in which nothing changed costs
// its recording and nothing more. Large parts are drawn in bands by a pool
// of threads. Either way every pixel is what drawing the whole frame on one
// thread gives. Owns the window, the threads, the pictures frames are drawn
// with (shapes, images, texts) and the passes. Throws RenderError from the
// constructor when there is no display or no font.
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
    // The same, then reads the frame into `picture` as ReadPixels does; a
    // frame drawn whole is read band by band as each is drawn, from the
    // core's cache, instead of from memory once it is all drawn.
    void Draw(Engine& engine, Picture& picture);
    // Makes the next frame be drawn whole, whatever changed.
    void Invalidate() { changes_.Forget(); }
    // Shows the drawn frame; read pixels before this.
    void Present();
    // The frame drawn, before it is presented.
    Picture ReadPixels() const;
    // The same into `picture`, whose memory is used again when it is of the
    // frame's size (a frame read back every frame allocates nothing).
    void ReadPixels(Picture& picture) const;

    // The drawing surface in pixels (larger than the window on high-DPI screens).
    Vec2 DrawableSize() const;
    // Drawable pixels per window coordinate (mouse events come in the latter).
    Vec2 PixelRatio() const;
    void ToggleFullscreen();
    // The window's Resize and SetShowHook; nothing without a window.
    void ResizeWindow(int width, int height);
    void SetShowHook(ShowHook hook);
    TextCache& Texts();
    int Threads() const { return workers_.Threads(); }
    // Pixels drawn for the last frame (all of them when it was drawn whole).
    long long PixelsDrawn() const { return pixelsDrawn_; }
    // Frames whose drawing of the changes differed from drawing them whole,
    // with checkChanges on.
    int CheckFailures() const { return checkFailures_; }

private:
    // Draws the parts `rects` of the recorded frame into `target`, in bands
    // spread over the threads when they are large.
    // Each part drawn is also copied into `into`, if given, of the frame's size.
    void DrawParts(Raster& target, const std::vector<PixelRect>& rects, Picture* into = nullptr);
    void DrawFrame(Engine& engine, Picture* into);
    // Copies the part `r` of the frame into `picture` (of the frame's size).
    void CopyOut(PixelRect r, Picture& picture) const;

    RendererOptions options_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<RenderAssets> assets_;
    std::vector<std::unique_ptr<RenderPass>> passes_;
    // Mutable: reading a frame back is spread over them too.
    mutable RenderWorkers workers_;
    DrawList list_;
    Raster frame_;
    FrameChanges changes_;
    // Changed in the frame drawn last, and since the last frame shown.
    DamageGrid changed_;
    DamageGrid unshown_;
    std::vector<PixelRect> jobs_;
    long long pixelsDrawn_ = 0;
    // The whole frame, drawn to check the changes against.
    Raster check_;
    int checkFailures_ = 0;
};

} // namespace platform
