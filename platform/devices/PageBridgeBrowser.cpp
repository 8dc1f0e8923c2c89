// SPDX-License-Identifier: MIT
// The page's side of the game: the C entry points the page calls (each
// exported by EMSCRIPTEN_KEEPALIVE, which is all the link needs), and the
// JavaScript the game runs to tell the page something.
#include "platform/devices/PageBridge.h"

#include <emscripten.h>

#include <cmath>
#include <cstdio>

#include <utility>

namespace platform {

namespace {

PageBridge::Handlers& TheHandlers() {
    static PageBridge::Handlers handlers;
    return handlers;
}

void PushText(InputEvent::Kind kind, const char* text) {
    if (!text || !TheHandlers().textEvent) {
        return;
    }
    InputEvent e;
    e.kind = kind;
    e.text = text;
    TheHandlers().textEvent(std::move(e));
}

// (JavaScript, which clang-format would take for C++.)
// clang-format off
EM_JS(void, platform_page_first_frame, (), {
    if (Module['onFirstFrame']) {
        Module['onFirstFrame']();
    }
});

EM_JS(void, platform_page_text_entry, (int on), {
    if (Module['onTextEntry']) {
        Module['onTextEntry'](!!on);
    }
});
EM_JS(void, platform_page_background, (const char* css), {
    const colour = UTF8ToString(css);
    document.documentElement.style.background = colour;
    document.body.style.background = colour;
    const canvas = Module['canvas'];
    if (canvas) {
        canvas.style.background = colour;
    }
    const meta = document.querySelector('meta[name=theme-color]');
    if (meta) {
        meta.content = colour;
    }
});

// The frame's changed parts go to the canvas straight from the game's
// memory: an ImageData over the wasm heap (made again when the heap grows or
// the frame moves), put one part at a time. Every pixel the game draws is
// opaque, so nothing of the page shows through.
EM_JS(int, platform_page_show_frame, (const void* pixels, int width, int height, const int* rects, int count), {
    const canvas = Module['canvas'];
    if (!canvas || canvas.width !== width || canvas.height !== height) {
        return 0;
    }
    let shown = Module['tilebackShown'];
    if (!shown || shown.canvas !== canvas) {
        shown = Module['tilebackShown'] = { canvas: canvas, context: canvas.getContext('2d') };
    }
    if (!shown.context) {
        return 0;
    }
    if (!shown.image || shown.buffer !== HEAPU8.buffer || shown.pixels !== pixels ||
        shown.image.width !== width || shown.image.height !== height) {
        shown.buffer = HEAPU8.buffer;
        shown.pixels = pixels;
        shown.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
    }
    for (let i = 0; i < count; ++i) {
        const at = (rects >> 2) + i * 4;
        shown.context.putImageData(shown.image, 0, 0, HEAP32[at], HEAP32[at + 1], HEAP32[at + 2], HEAP32[at + 3]);
    }
    return 1;
});
// The canvas's size in CSS pixels and the screen's pixels a CSS pixel, into
// out[0..2]; 0 where the page has no canvas. Reading a layout makes the
// browser lay the page out first, which costs a frame more than drawing a
// few tiles does; so the size is read again only once the page has told of
// a change: the window resized (told before the frame that follows), or the
// canvas itself (a change of the page's style, told after the frame it came
// in). The pixel ratio costs nothing to read: a zoom or another screen is
// seen at once, whether or not the window's size changed with it.
EM_JS(int, platform_page_canvas_layout, (double* out), {
    const canvas = Module['canvas'] || document.querySelector('#canvas');
    if (!canvas) {
        return 0;
    }
    let layout = Module['tilebackLayout'];
    if (!layout || layout.canvas !== canvas) {
        if (layout) {
            layout.forget();
        }
        layout = Module['tilebackLayout'] = { canvas: canvas, stale: true };
        const stale = () => { layout.stale = true; };
        window.addEventListener('resize', stale);
        const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(stale) : null;
        if (observer) {
            observer.observe(canvas);
        }
        layout.forget = () => {
            window.removeEventListener('resize', stale);
            if (observer) {
                observer.disconnect();
            }
        };
    }
    const ratio = window.devicePixelRatio || 1;
    if (layout.stale || layout.ratio !== ratio) {
        const box = canvas.getBoundingClientRect();
        layout.width = box.width;
        layout.height = box.height;
        layout.ratio = ratio;
        layout.stale = false;
    }
    HEAPF64[out >> 3] = layout.width;
    HEAPF64[(out >> 3) + 1] = layout.height;
    HEAPF64[(out >> 3) + 2] = layout.ratio;
    return 1;
});
// clang-format on

} // namespace

void PageBridge::SetHandlers(Handlers handlers) {
    TheHandlers() = std::move(handlers);
}

const PageBridge::Handlers& PageBridge::GetHandlers() {
    return TheHandlers();
}

void PageBridge::TellFirstFrame() {
    platform_page_first_frame();
}

void PageBridge::TellTextEntry(bool on) {
    platform_page_text_entry(on ? 1 : 0);
}

void PageBridge::TellBackground(Color color) {
    auto channel = [](float v) {
        return static_cast<int>(std::lround(std::fmin(1.0f, std::fmax(0.0f, v)) * 255.0f));
    };
    char css[8];
    std::snprintf(css, sizeof css, "#%02x%02x%02x", channel(color.r), channel(color.g), channel(color.b));
    platform_page_background(css);
}

PageBridge::CanvasLayout PageBridge::Canvas() {
    CanvasLayout layout;
    double told[3] = {0.0, 0.0, 1.0};
    if (platform_page_canvas_layout(told) != 0) {
        layout.cssSize = {static_cast<float>(told[0]), static_cast<float>(told[1])};
        layout.devicePixelRatio = told[2];
    }
    return layout;
}

bool PageBridge::ShowFrame(const std::uint32_t* pixels, int width, int height, const int* rects,
                           int rectCount) {
    return platform_page_show_frame(pixels, width, height, rects, rectCount) != 0;
}

} // namespace platform

// The page's back key: Escape pressed and released, as a phone's back key.
extern "C" EMSCRIPTEN_KEEPALIVE void tileback_back_key() {
    if (platform::TheHandlers().backKey) {
        platform::TheHandlers().backKey();
    }
}

// What is typed into the page's hidden text box reaches the game as the
// window's own input events would: text, the IME's composition in progress
// (empty once it ends), and the editing keys the box takes.
extern "C" EMSCRIPTEN_KEEPALIVE void tileback_text_typed(const char* utf8) {
    platform::PushText(platform::InputEvent::Kind::Text, utf8);
}

extern "C" EMSCRIPTEN_KEEPALIVE void tileback_text_composition(const char* utf8) {
    platform::PushText(platform::InputEvent::Kind::Composition, utf8);
}

// A key by the game's name for it ("Backspace", "Return"), pressed and
// released (the game's input queue lets the release wait a frame).
extern "C" EMSCRIPTEN_KEEPALIVE void tileback_text_key(const char* name) {
    if (!name || !*name) {
        return;
    }
    platform::PushText(platform::InputEvent::Kind::KeyDown, name);
    platform::PushText(platform::InputEvent::Kind::KeyUp, name);
}

// Text the IME gave up as a tap came (a tap ends the field's edit when it
// lands elsewhere).
extern "C" EMSCRIPTEN_KEEPALIVE void tileback_text_commit(const char* utf8) {
    if (utf8 && platform::TheHandlers().textCommit) {
        platform::TheHandlers().textCommit(utf8);
    }
}
