#pragma once

#include "platform/core/Math.h"

#include "platform/render/PixelRect.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace platform {

class Raster;
class RenderWorkers;

// The window frames are shown in: an SDL window whose surface each frame
// drawn by the Raster is copied to (X11 shows it through shared memory,
// with no GL driver behind it), and the pacing that shows at most one frame
// a refresh of the display. Opened by the Renderer of a windowed run.
class Window {
public:
    // Opens the video subsystem and a resizable window of that size (in
    // window coordinates); throws RenderError when there is no display.
    Window(const std::string& title, int width, int height);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // The drawing surface in pixels (larger than the window on high-DPI screens).
    Vec2 DrawableSize() const;
    // Drawable pixels per window coordinate (mouse events come in the latter).
    Vec2 PixelRatio() const;
    void ToggleFullscreen();

    // Waits until a refresh's time has passed since the last frame shown.
    void Pace();
    // Copies the parts `changed` of the frame to the window and shows them
    // (all of it when the window's surface is new, or the window was
    // uncovered and needs it whole again); nothing changed shows nothing.
    // A frame drawn for another size (the window was resized since) is not
    // shown. Large copies are spread over `workers`.
    void Show(const Raster& frame, const std::vector<PixelRect>& changed, RenderWorkers& workers);

private:
    static int Watch(void* self, SDL_Event* event);
    // Copies a part of the frame into the surface, in the surface's format.
    void Copy(const Raster& frame, SDL_Surface* surface, PixelRect part);

    SDL_Window* window_ = nullptr;
    // The surface last shown into, and its pixels: a new one starts empty.
    SDL_Surface* shown_ = nullptr;
    void* shownPixels_ = nullptr;
    // Set when the window system lost what the window showed.
    std::atomic<bool> exposed_{false};
    std::vector<PixelRect> parts_;
    // When the next frame may be shown, in performance-counter ticks.
    std::uint64_t nextShow_ = 0;
};

} // namespace platform
