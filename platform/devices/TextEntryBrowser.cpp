// Text entry in a browser. A canvas never opens a phone's on-screen keyboard,
// so the page keeps a hidden text box (web/tileback-page.js): it focuses the
// box while text entry is on and blurs it after, and sends what is typed into
// it to the game as input events. SDL's text input stays on beside it for a
// desktop keyboard typing while the box has no focus (the page keeps keys
// typed into the box away from SDL, so nothing arrives twice).
#include "platform/devices/TextEntry.h"

#include <SDL.h>
#include <emscripten.h>

namespace platform {

namespace {

// Tells the page whether the game takes text now (Module.onTextEntry).
// (JavaScript, which clang-format would take for C++.)
// clang-format off
EM_JS(void, platform_text_entry_tell_page, (int on), {
    if (Module['onTextEntry']) {
        Module['onTextEntry'](!!on);
    }
});
// clang-format on

void TellPage(bool on) {
    platform_text_entry_tell_page(on ? 1 : 0);
}

} // namespace

void TextEntry::Start() {
    SDL_StartTextInput();
    TellPage(true);
}

void TextEntry::Stop() {
    SDL_StopTextInput();
    TellPage(false);
}

} // namespace platform
