// SPDX-License-Identifier: MIT
#include "platform/render/Window.h"

#include "platform/render/RasterSpans.h"

#include "platform/render/LeakCheckPause.h"
#include "platform/render/Raster.h"
#include "platform/render/RasterSpans.h"
#include "platform/render/RenderError.h"
#include "platform/render/RenderWorkers.h"

#include <SDL.h>

#if defined(TILEBACK_HAVE_X11)
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace platform {

namespace {

// Opens an SDL window, shows rendered frames through its surface and keeps them to the display's
// pace. A frame takes one of two ways: Surface lends the window's own pixels to be drawn in, or
// the frame is drawn apart and Show copies its changed parts with CopyParts. Either way Show ends
// in Update, which presents the pixels. Watch only raises the flags resized_ and exposed_, which
// DrawableSize and Show take down later. Show drops a frame whose size differs from DrawableSize,
// so frames have to be drawn at the size that method reports.
std::string SdlError(const char* what) {
    return std::string(what) + ": " + SDL_GetError();
}

// Pixels worth a thread of their own when copied to the window.
constexpr long long kPixelsAThread = 512 * 1024;

} // namespace

Window::Window(const std::string& title, int width, int height) {
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    int started = 0;
    {
        // Its start leaves memory it cannot reach (see LeakCheckPause).
        const LeakCheckPause pause;
        started = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    if (started != 0) {
        throw RenderError(SdlError("cannot open a display (no X server or Wayland session?"
                                   " set DISPLAY, run under xvfb-run from the Debian package "
                                   "xvfb, or use --headless)"));
    }
    // The window shows frames copied to its surface. X11 shows such a
    // surface itself, through shared memory: SDL must not put a GL driver
    // of its own behind it. Other drivers have no surface but that one.
    const char* driver = SDL_GetCurrentVideoDriver();
    // The driver's name is known only once video has started, and the surface is first asked for
    // further down, so the hint has to be set in between.
    if (driver && std::strcmp(driver, "x11") == 0) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!window_) {
        // The message is built before the clean-up, whose own SDL calls could replace the error
        // text. The destructor does not run for a constructor that throws, so each failure undoes
        // by hand what was opened before it.
        const std::string message = SdlError("cannot open a window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw RenderError(message);
    }
    if (!SDL_GetWindowSurface(window_)) {
        const std::string message = SdlError("cannot draw into the window");
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw RenderError(message);
    }
    // Registered last, so that no failure above has a watch to remove and Watch finds window_
    // already set.
    SDL_AddEventWatch(&Window::Watch, this);
}

Window::~Window() {
    // The watch goes first: destroying the window can send events, and Watch uses both this object
    // and window_.
    SDL_DelEventWatch(&Window::Watch, this);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2 Window::SdlSize() const {
    // The size SDL makes the window's surface (asked for without making it:
    // a new one frees the old, which a frame may be drawn in).
    int w = 0;
    int h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

bool Window::ServerSize([[maybe_unused]] Vec2& size) const {
#if defined(TILEBACK_HAVE_X11)
    SDL_SysWMinfo info;
    // SDL reads the version from the struct to know its layout, so it has to be filled in before
    // the call.
    SDL_VERSION(&info.version);
    // A build with X11 support can still run on another driver, such as Wayland, and then
    // info.info.x11 is not the union member in use.
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) {
            size = {static_cast<float>(attributes.width), static_cast<float>(attributes.height)};
            return true;
        }
    }
#endif
    return false;
}

bool Window::HasWindowManager() const {
#if defined(TILEBACK_HAVE_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
        // A window manager following the EWMH names its check window on the root.
        Display* display = info.info.x11.display;
        // True asks only for an atom that exists already: if no client has ever named it, nobody
        // can have set the property.
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
        if (check == None) {
            return false;
        }
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // Asks for one item of type XA_WINDOW at most. A missing property, or one of another type,
        // gives a count of 0 and so reads as no window manager.
        const bool found =
            XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                               &type, &format, &count, &after, &data) == Success &&
            data && count == 1;
        // Xlib can allocate the buffer even when it returns no items, so it is freed whatever
        // `found` says.
        if (data) {
            XFree(data);
        }
        return found;
    }
#endif
    return true;
}

Vec2 Window::DrawableSize() const {
    const Vec2 sdl = SdlSize();
    // The quick way out, which leaves the X server alone. While the server's size differs from
    // SDL's, drawable_ differs from sdl too, so each call gets past this test and asks again.
    if (!resized_ && drawable_ == sdl) {
        return sdl;
    }
    // The server is asked when SDL says the size changed, and again each
    // time until the two agree; never more than SDL's surface holds.
    resized_ = false;
    // The flag is lowered before the server is asked, so that a size event arriving in between
    // raises it again for the next call.
    Vec2 server;
    if (ServerSize(server) && server.x > 0 && server.y > 0) {
        // If SDL reports 1920 × 1080 while the server still has the window at 1280 × 720, this
        // gives 1280 × 720.
        drawable_ = {std::min(server.x, sdl.x), std::min(server.y, sdl.y)};
    } else {
        drawable_ = sdl;
    }
    return drawable_;
}

Vec2 Window::PixelRatio() const {
    // SDL's own two sizes agree with each other, whatever the server says.
    int w = 0;
    int h = 0;
    int pw = 0;
    int ph = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GetWindowSizeInPixels(window_, &pw, &ph);
    // A window 800 wide with 1600 pixels across gives 2. A side of zero gives 1 instead of a
    // division by zero.
    return {w > 0 ? static_cast<float>(pw) / static_cast<float>(w) : 1.0f,
            h > 0 ? static_cast<float>(ph) / static_cast<float>(h) : 1.0f};
}

void Window::ToggleFullscreen() {
    // Full screen made by hand is unknown to SDL's window flags, so it is tested first and undone
    // from the saved size and position.
    if (ownFullscreen_) {
        ownFullscreen_ = false;
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, savedW_, savedH_);
        SDL_SetWindowPosition(window_, savedX_, savedY_);
        resized_ = true;
        return;
    }
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes the SDL_WINDOW_FULLSCREEN bit, so either kind of full
    // screen counts here.
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full && !HasWindowManager()) {
        // Nobody would act on the request: the window covers the display itself.
        SDL_Rect bounds{};
        // The display index is negative on error, and the first display is taken then. If the
        // bounds cannot be had, nothing has been changed yet and the window stays as it is.
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) != 0) {
            return;
        }
        // The old place is read before the border goes and the window moves; afterwards it could
        // not be recovered.
        SDL_GetWindowPosition(window_, &savedX_, &savedY_);
        SDL_GetWindowSize(window_, &savedW_, &savedH_);
        ownFullscreen_ = true;
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
        resized_ = true;
        return;
    }
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    resized_ = true;
}

bool Window::Surface(int width, int height, std::uint32_t*& pixels, int& stride,
                     Raster::Order& order) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    // A surface that must be locked is refused because the caller gets a bare pointer and no
    // moment to unlock it. The pitch has to be a multiple of 4 because the stride is handed out in
    // 32-bit pixels, not bytes.
    if (!surface || SDL_MUSTLOCK(surface) || surface->w < width || surface->h < height ||
        surface->pitch % 4 != 0) {
        return false;
    }
    // SDL names a packed pixel from its highest byte down, so on a little-endian machine ABGR8888
    // lies in memory as R, G, B, A. The X formats have the same layout with the alpha byte unused.
    switch (surface->format->format) {
    case SDL_PIXELFORMAT_ABGR8888:
    case SDL_PIXELFORMAT_XBGR8888:
        order = Raster::Order::Rgba;
        break;
    case SDL_PIXELFORMAT_ARGB8888:
    case SDL_PIXELFORMAT_XRGB8888:
        order = Raster::Order::Bgra;
        break;
    default:
        return false;
    }
    pixels = static_cast<std::uint32_t*>(surface->pixels);
    stride = surface->pitch / 4;
    return true;
}

// Sleeps until nextShow_, then moves it on by one refresh. At 60 Hz with a counter of
// 1,000,000,000 ticks a second the interval is 16,666,666 ticks. A frame late by less than an
// interval keeps the old rhythm, as the next time is counted from nextShow_ and not from now. An
// unknown refresh rate counts as 60.
void Window::Pace() {
    SDL_DisplayMode mode{};
    const int hz = SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0
                       ? mode.refresh_rate
                       : 60;
    const std::uint64_t frequency = SDL_GetPerformanceFrequency();
    const std::uint64_t interval = frequency / static_cast<std::uint64_t>(hz);
    std::uint64_t now = SDL_GetPerformanceCounter();
    if (now < nextShow_) {
        std::this_thread::sleep_for(
            std::chrono::nanoseconds((nextShow_ - now) * 1000000000ull / frequency));
        now = SDL_GetPerformanceCounter();
    }
    // A late frame starts the count again rather than hurrying the next ones.
    nextShow_ = now > nextShow_ + interval ? now + interval : nextShow_ + interval;
}

// SDL may call this on whichever thread adds the event, which is why it touches nothing but the
// two atomic flags. SDL ignores what an event watch returns.
int Window::Watch(void* self, SDL_Event* event) {
    auto* window = static_cast<Window*>(self);
    if (event->type == SDL_WINDOWEVENT &&
        event->window.windowID == SDL_GetWindowID(window->window_)) {
        switch (event->window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            // A new size sets both flags: the server's size has to be asked again, and the window
            // has to be shown whole.
            window->resized_ = true;
            window->exposed_ = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            window->exposed_ = true;
            break;
        default:
            break;
        }
    }
    return 0;
}

// Handles just the four 32-bit formats that CopyParts lets through, so a format that is neither
// ABGR8888 nor XBGR8888 must have red and blue swapped. It writes only the rows of `part`, which
// lets several threads copy separate bands at once.
void Window::Copy(const Raster& frame, SDL_Surface* surface, PixelRect part) {
    const std::uint32_t format = surface->format->format;
    const int width = part.Width();
    for (int y = part.y0; y < part.y1; ++y) {
        const std::uint32_t* from =
            frame.Pixels() +
            static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.Stride()) + part.x0;
        // The surface's pitch is in bytes while the frame's stride is in pixels, so the row is
        // found through a byte pointer before x0 is added.
        auto* to =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                             static_cast<std::ptrdiff_t>(y) * surface->pitch) +
            part.x0;
        // ARGB8888 or XRGB8888 (what X11 and most screens take): red and
        // blue change places, in the same pass as the copy.
        raster::CopyRow(to, from, width,
                        format != SDL_PIXELFORMAT_ABGR8888 && format != SDL_PIXELFORMAT_XBGR8888,
                        false);
    }
}

void Window::Show(const Raster& frame, const std::vector<PixelRect>& changed,
                  RenderWorkers& workers) {
    // Returning here leaves exposed_ raised, so the next frame that fits still repaints the whole
    // window.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || surface->w < frame.Width() || surface->h < frame.Height() ||
        !(DrawableSize() ==
          Vec2{static_cast<float>(frame.Width()), static_cast<float>(frame.Height())})) {
        // Resized since the frame was drawn: the next one fits.
        return;
    }
    // A new surface holds nothing yet; a frame drawn in the surface itself
    // has nothing to copy, only to show.
    const bool fresh = surface != shown_ || surface->pixels != shownPixels_;
    // Read and lowered in one step, so that an event coming from another thread is either seen now
    // or kept for the next frame.
    const bool inPlace = frame.Pixels() == surface->pixels;
    const bool exposed = exposed_.exchange(false);
    if (fresh) {
        parts_.assign(1, frame.Whole());
    } else {
        parts_ = changed;
    }
    // The surface still holds the last frame, so an uncovered window is shown again without
    // copying anything.
    if (parts_.empty()) {
        if (exposed) {
            Update(surface, {frame.Whole()}, true);
        }
        return;
    }
    if (!inPlace) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
            return;
        }
        CopyParts(frame, surface, workers);
        if (SDL_MUSTLOCK(surface)) {
            SDL_UnlockSurface(surface);
        }
    }
    // Recorded only after the copy: when the lock fails, a new surface still counts as new and the
    // next frame is copied whole.
    shown_ = surface;
    shownPixels_ = surface->pixels;
    // After an exposure only the changed parts were copied, but the surface holds the rest from
    // earlier frames, so all of it can be shown.
    if (fresh || exposed) {
        Update(surface, {frame.Whole()}, true);
        return;
    }
    Update(surface, parts_, false);
}

void Window::Update(SDL_Surface* surface, const std::vector<PixelRect>& parts, bool whole) {
    // The hook takes its stride in 32-bit pixels, hence the test of the pitch. When it returns
    // true the frame counts as shown and SDL is not called.
    if (showHook_ && surface->pitch % 4 == 0 &&
        showHook_(static_cast<const std::uint32_t*>(surface->pixels), surface->w, surface->h,
                  surface->pitch / 4, parts)) {
        return;
    }
    if (whole) {
        SDL_UpdateWindowSurface(window_);
        return;
    }
    rects_.clear();
    for (const PixelRect& r : parts) {
        rects_.push_back({r.x0, r.y0, r.Width(), r.Height()});
    }
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
}

void Window::Resize(int width, int height) {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // Both sizes are in window coordinates, and an equal one sends no request and leaves resized_
    // alone.
    if (w != width || h != height) {
        SDL_SetWindowSize(window_, width, height);
        resized_ = true;
    }
}

void Window::CopyParts(const Raster& frame, SDL_Surface* surface, RenderWorkers& workers) {
    const std::uint32_t format = surface->format->format;
    const bool ours = format == SDL_PIXELFORMAT_ABGR8888 || format == SDL_PIXELFORMAT_XBGR8888 ||
                      format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_XRGB8888;
    // Any other format goes through SDL's converter on the calling thread, with the frame read as
    // ABGR8888 and both pitches in bytes.
    if (!ours) {
        for (const PixelRect& r : parts_) {
            const std::uint32_t* from =
                frame.Pixels() +
                static_cast<std::size_t>(r.y0) * static_cast<std::size_t>(frame.Stride()) + r.x0;
            void* to = static_cast<std::uint8_t*>(surface->pixels) +
                       static_cast<std::ptrdiff_t>(r.y0) * surface->pitch +
                       r.x0 * surface->format->BytesPerPixel;
            SDL_ConvertPixels(r.Width(), r.Height(), SDL_PIXELFORMAT_ABGR8888, from,
                              frame.Stride() * 4, format, to, surface->pitch);
        }
        return;
    }
    long long area = 0;
    for (const PixelRect& r : parts_) {
        area += r.Area();
    }
    // One thread for each full 512 × 1024 pixels, at least one and at most what the workers have.
    // A whole 1920 × 1080 frame has 2,073,600 pixels and gets 3 threads if there are as many.
    const int threads =
        static_cast<int>(std::clamp<long long>(area / kPixelsAThread, 1, workers.Threads()));
    if (threads == 1) {
        for (const PixelRect& r : parts_) {
            Copy(frame, surface, r);
        }
        return;
    }
    // Bands of rows, a few a thread.
    bands_.clear();
    // Four bands a thread, so that a thread that finishes early can take another. The frame of
    // 2,073,600 pixels on 3 threads gives a share of 172,800 pixels.
    const long long share = std::max<long long>(area / (threads * 4), 32 * 1024);
    for (const PixelRect& r : parts_) {
        // The share in rows, rounded up: 172,800 pixels at a width of 1920 make 90 rows, so 1080
        // rows become 12 bands. At least one row is taken, or the loop below would not advance.
        const int rows = static_cast<int>(
            std::clamp<long long>((share + r.Width() - 1) / r.Width(), 1, r.Height()));
        for (int y = r.y0; y < r.y1; y += rows) {
            bands_.push_back({r.x0, y, r.x1, std::min(r.y1, y + rows)});
        }
    }
    workers.Run(
        static_cast<int>(bands_.size()),
        [&](int i) { Copy(frame, surface, bands_[static_cast<std::size_t>(i)]); }, threads);
}

} // namespace platform
