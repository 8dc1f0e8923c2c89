// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"
#include "platform/input/InputEvent.h"

#include <cstdint>

#include <functional>
#include <string>

namespace platform {

// Every call between the browser build's page (web/tileback-page.js) and the
// game, in one place: what the page calls (its back key, its hidden text
// box) and what the game tells the page (its first frame, whether it takes
// text). The page reaches the game through the C entry points of
// PageBridgeBrowser.cpp, which this class hands on to the handlers the main
// loop sets; nothing else in the game speaks to the page. Browser build only.
class PageBridge {
public:
    // What the page's calls become.
    struct Handlers {
        // The page's back key (a browser's back button or gesture).
        std::function<void()> backKey;
        // An input event from the page's text box: text typed, the IME's
        // composition (empty once it ends), or an editing key down or up.
        std::function<void(InputEvent)> textEvent;
        // Text the IME gave up as a tap came: the game must take it at once,
        // before the tap the page delivers after this call.
        std::function<void(const std::string&)> textCommit;
    };
    // Replaces the handlers; calls that come with none set are dropped.
    static void SetHandlers(Handlers handlers);
    static const Handlers& GetHandlers();

    // Tells the page the game has drawn its first frame (Module.onFirstFrame).
    static void TellFirstFrame();
    // Tells the page whether the game takes text now (Module.onTextEntry).
    static void TellTextEntry(bool on);
    // Tells the page the colour behind the scene, for whatever of the page
    // the canvas does not cover and the browser's own bars (theme-color).
    static void TellBackground(Color color);

    // The canvas as the page lays it out: its size in CSS pixels and the
    // screen's pixels a CSS pixel (devicePixelRatio).
    struct CanvasLayout {
        Vec2 cssSize;
        double devicePixelRatio = 1.0;
    };
    static CanvasLayout Canvas();
    // Shows the parts `rects` (x, y, width, height each) of a frame of
    // RGBA pixels, `width` × `height` of them row after row, on the canvas,
    // straight from the game's memory; false when the page cannot.
    static bool ShowFrame(const std::uint32_t* pixels, int width, int height, const int* rects,
                          int rectCount);
};

} // namespace platform
