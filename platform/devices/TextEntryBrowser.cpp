// SPDX-License-Identifier: MIT
// Text entry in a browser. A canvas never opens a phone's on-screen keyboard,
// so the page keeps a hidden text box (web/tileback-page.js): it focuses the
// box while text entry is on and blurs it after, and sends what is typed into
// it to the game as input events. SDL's text input stays on beside it for a
// desktop keyboard typing while the box has no focus (the page keeps keys
// typed into the box away from SDL, so nothing arrives twice).
#include "platform/devices/TextEntry.h"

#include "platform/devices/PageBridge.h"

#include <SDL.h>

namespace platform {

void TextEntry::Start() {
    SDL_StartTextInput();
    PageBridge::TellTextEntry(true);
}

void TextEntry::Stop() {
    SDL_StopTextInput();
    PageBridge::TellTextEntry(false);
}

} // namespace platform
