#include "platform/render/Window.h"

#include "platform/render/LeakCheckPause.h"
#include "platform/render/Raster.h"
#include "platform/render/RenderError.h"

#include <SDL.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace platform {

namespace {

std::string SdlError(const char* what) {
    return std::string(what) + ": " + SDL_GetError();
}

} // namespace

Window::Window(const std::string& title, int width, int height) {
    const LeakCheckPause pause;
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw RenderError(SdlError("cannot open a display (no X server or Wayland session?"
                                   " set DISPLAY, run under xvfb-run from the Debian package "
                                   "xvfb, or use --headless)"));
    }
    // The window shows frames copied to its surface. X11 shows such a
    // surface itself, through shared memory: SDL must not put a GL driver
    // of its own behind it. Other drivers have no surface but that one.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!window_) {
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
}

Window::~Window() {
    const LeakCheckPause pause;
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2 Window::DrawableSize() const {
    // The surface frames are copied to is the window's size in pixels.
    if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) {
        return {static_cast<float>(surface->w), static_cast<float>(surface->h)};
    }
    int w = 0;
    int h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 Window::PixelRatio() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const Vec2 d = DrawableSize();
    return {w > 0 ? d.x / static_cast<float>(w) : 1.0f, h > 0 ? d.y / static_cast<float>(h) : 1.0f};
}

void Window::ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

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

void Window::Show(const Raster& frame) {
    const LeakCheckPause pause;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || surface->w != frame.Width() || surface->h != frame.Height()) {
        // Resized since the frame was drawn: the next one fits.
        return;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return;
    }
    SDL_ConvertPixels(frame.Width(), frame.Height(), SDL_PIXELFORMAT_ABGR8888, frame.Pixels(),
                      frame.Width() * 4, surface->format->format, surface->pixels, surface->pitch);
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    SDL_UpdateWindowSurface(window_);
}

} // namespace platform
