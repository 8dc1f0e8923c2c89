#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <string>

struct SDL_Window;

namespace platform {

class Raster;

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
    // Copies the frame to the window and shows it; a frame drawn for another
    // size (the window was resized since) is not shown.
    void Show(const Raster& frame);

private:
    SDL_Window* window_ = nullptr;
    // When the next frame may be shown, in performance-counter ticks.
    std::uint64_t nextShow_ = 0;
};

} // namespace platform
