// SPDX-License-Identifier: MIT
#include "platform/render/Raster.h"
#include "platform/render/RenderWorkers.h"
#include "platform/render/Window.h"
#include "support/XvfbServer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#if defined(TILEBACK_HAVE_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

#if defined(TILEBACK_HAVE_X11)

using testing::XvfbServer;

// What the X server itself says of the window titled `title`: its size and
// the colour it shows at a point.
struct ServerView {
    Display* display = nullptr;
    ::Window window = 0;

    ServerView(const std::string& name, const std::string& title)
        : display(XOpenDisplay(name.c_str())) {
        if (!display) {
            return;
        }
        // A request the server refuses (a point outside the window) fails
        // the check that made it, not the whole test program.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
        for (unsigned i = 0; i < count; ++i) {
            char* n = nullptr;
            if (XFetchName(display, children[i], &n) && n) {
                if (title == n) {
                    window = children[i];
                }
                XFree(n);
            }
        }
        if (children) {
            XFree(children);
        }
    }
    ~ServerView() {
        if (display) {
            XCloseDisplay(display);
        }
    }
    Vec2 Size() {
        XWindowAttributes a{};
        XGetWindowAttributes(display, window, &a);
        return {static_cast<float>(a.width), static_cast<float>(a.height)};
    }
    unsigned long PixelAt(int x, int y) {
        const Vec2 size = Size();
        if (x >= static_cast<int>(size.x) || y >= static_cast<int>(size.y)) {
            return 0;
        }
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) {
            return 0;
        }
        const unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFFu;
        XDestroyImage(image);
        return p;
    }
};

// Lets the window system answer until `done` holds, at most two seconds.
bool Settle(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
        SDL_PumpEvents();
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A frame of the window's size, grey with a red square in its bottom-right
// corner: the corner shows only when the whole frame does.
void ShowFrame(Window& window, RenderWorkers& workers) {
    const Vec2 size = window.DrawableSize();
    Raster frame;
    frame.Resize(static_cast<int>(size.x), static_cast<int>(size.y));
    frame.Clear({90, 90, 90, 255});
    frame.Clear({255, 0, 0, 255},
                {frame.Width() - 8, frame.Height() - 8, frame.Width(), frame.Height()});
    window.Show(frame, {frame.Whole()}, workers);
}

TEST(FullscreenTest, WithoutAWindowManagerFullScreenFitsTheFrameToTheWindow) {
    XvfbServer server("800x600x24");
    if (server.display.empty()) {
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    }
    const char* oldDisplay = std::getenv("DISPLAY");
    const std::string restore = oldDisplay ? oldDisplay : "";
    setenv("DISPLAY", server.display.c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    {
        RenderWorkers workers(2);
        Window window("Tileback full screen test", 300, 400);
        ServerView view(server.display, "Tileback full screen test");
        ASSERT_NE(view.window, 0u);
        auto sizeIs = [&](Vec2 want) {
            return Settle([&] { return window.DrawableSize() == want && view.Size() == want; });
        };
        ASSERT_TRUE(sizeIs({300, 400}));
        ShowFrame(window, workers);
        EXPECT_EQ(view.PixelAt(299, 399), 0xFF0000u);

        window.ToggleFullscreen();
        EXPECT_TRUE(sizeIs({800, 600}))
            << "the window covers the display, and the frame the window";
        ShowFrame(window, workers);
        EXPECT_EQ(view.PixelAt(799, 599), 0xFF0000u) << "the frame's corner is the window's";
        EXPECT_EQ(view.PixelAt(400, 300), 0x5A5A5Au);

        window.ToggleFullscreen();
        EXPECT_TRUE(sizeIs({300, 400}));
        ShowFrame(window, workers);
        EXPECT_EQ(view.PixelAt(299, 399), 0xFF0000u);

        // A request for full screen that nobody acts on, made behind the
        // window's back: SDL believes the display's size, the frame keeps
        // the window's.
        SDL_Window* sdl = nullptr;
        for (Uint32 id = 1; !sdl && id < 16; ++id) {
            sdl = SDL_GetWindowFromID(id);
        }
        ASSERT_NE(sdl, nullptr);
        SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
        Settle([&] {
            int w = 0, h = 0;
            SDL_GetWindowSize(sdl, &w, &h);
            return w == 800;
        });
        EXPECT_TRUE(sizeIs({300, 400}));
        ShowFrame(window, workers);
        EXPECT_EQ(view.PixelAt(299, 399), 0xFF0000u) << "the whole frame shows, not a corner";
    }
    if (oldDisplay) {
        setenv("DISPLAY", restore.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

#endif

} // namespace
} // namespace platform
