// SPDX-License-Identifier: MIT
// The page's side of the game: the C entry points the page calls (each
// exported by EMSCRIPTEN_KEEPALIVE, which is all the link needs), and the
// JavaScript the game runs to tell the page something.
#include "platform/devices/PageBridge.h"

#include <emscripten.h>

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
