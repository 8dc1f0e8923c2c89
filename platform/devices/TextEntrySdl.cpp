// SPDX-License-Identifier: MIT
// Text entry on a desktop: SDL's own text input and the system's IME.
#include "platform/devices/TextEntry.h"

#include <SDL.h>

namespace platform {

void TextEntry::Start() {
    SDL_StartTextInput();
}

void TextEntry::Stop() {
    SDL_StopTextInput();
}

} // namespace platform
