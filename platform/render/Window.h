// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"

#include "platform/render/PixelRect.h"
#include "platform/render/Raster.h"
#include "platform/render/ShowHook.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;
union SDL_Event;

namespace platform {

class Raster;
class RenderWorkers;

// The window frames are shown in: an SDL window whose surface each frame
// drawn by the Raster is copied to (X11 shows it through shared memory,
// with no GL driver behind it), and the pacing that shows at most one frame
// a refresh of the display. Opened by the Renderer of a windowed run.
//
// Its drawable size is the window's real one. Under X11 SDL takes a request
// for full screen as done and reports the display's size at once, though
// without a window manager nobody acts on it and the window keeps its size:
// so where no window manager runs, full screen is made by moving and sizing
// the window itself, and the size the X server gives the window is checked
// whenever SDL says the size changed. A frame smaller than SDL's surface is
// shown in its top-left part, which is the part the window shows.
class Window {
public:
    // Opens the video subsystem and a resizable window of that size (in
    // window coordinates); throws RenderError when there is no display.
    Window(const std::string& title, int width, int height);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // The drawing surface in pixels (larger than the window on high-DPI
    // screens): the window's real size, whatever SDL believes.
    Vec2 DrawableSize() const;
    // Drawable pixels per window coordinate (mouse events come in the latter).
    Vec2 PixelRatio() const;
    void ToggleFullscreen();
    // Makes the window that many pixels, unless it is so already (a page's
    // canvas, whose size the page chooses).
    void Resize(int width, int height);
    // Shows frames through `hook` from now on (ShowHook).
    void SetShowHook(ShowHook hook) { showHook_ = std::move(hook); }

    // Where a frame of `width` × `height` can be drawn straight into the
    // window's surface: its pixels, pixels a row and byte order. False when
    // it cannot (a format or a surface the raster does not draw into); the
    // frame is then drawn apart and copied. The pixels stay valid until the
    // next call: SDL makes a new surface when the size changes.
    bool Surface(int width, int height, std::uint32_t*& pixels, int& stride, Raster::Order& order);
    // Waits until a refresh's time has passed since the last frame shown.
    void Pace();
    // Copies the parts `changed` of the frame to the window (unless it was
    // drawn in the window's surface) and shows them
    // (all of it when the window's surface is new, or the window was
    // uncovered and needs it whole again); nothing changed shows nothing.
    // A frame drawn for another size (the window was resized since) is not
    // shown. Large copies are spread over `workers`.
    void Show(const Raster& frame, const std::vector<PixelRect>& changed, RenderWorkers& workers);

private:
    static int Watch(void* self, SDL_Event* event);
    // Shows `parts` of the surface through the hook, or SDL's way.
    void Update(SDL_Surface* surface, const std::vector<PixelRect>& parts, bool whole);
    ShowHook showHook_;
    // The size SDL believes, in pixels.
    Vec2 SdlSize() const;
    // The window's size as the X server has it; false where there is no X11.
    bool ServerSize(Vec2& size) const;
    // True unless this is X11 without a window manager.
    bool HasWindowManager() const;
    // Copies a part of the frame into the surface, in the surface's format.
    void Copy(const Raster& frame, SDL_Surface* surface, PixelRect part);
    // Copies parts_, spread over the threads when they are large.
    void CopyParts(const Raster& frame, SDL_Surface* surface, RenderWorkers& workers);

    SDL_Window* window_ = nullptr;
    // The surface last shown into, and its pixels: a new one starts empty.
    SDL_Surface* shown_ = nullptr;
    void* shownPixels_ = nullptr;
    // Set when the window system lost what the window showed.
    std::atomic<bool> exposed_{false};
    // Set when SDL says the size changed: the server's size is asked again.
    mutable std::atomic<bool> resized_{true};
    mutable Vec2 drawable_;
    // Full screen made by hand, and the window's place before it.
    bool ownFullscreen_ = false;
    int savedX_ = 0, savedY_ = 0, savedW_ = 0, savedH_ = 0;
    // Kept from frame to frame so that a frame allocates nothing.
    std::vector<PixelRect> parts_;
    std::vector<PixelRect> bands_;
    std::vector<SDL_Rect> rects_;
    // When the next frame may be shown, in performance-counter ticks.
    std::uint64_t nextShow_ = 0;
};

} // namespace platform
