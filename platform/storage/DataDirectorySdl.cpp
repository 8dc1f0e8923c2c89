// A desktop's place for the data: SDL's preference path for the game.
#include "platform/storage/DataDirectory.h"

#include <SDL.h>

namespace platform {

std::string DataDirectory::PlatformDefault(std::string* error) {
    char* pref = SDL_GetPrefPath(kOrganisation, kApplication);
    if (!pref) {
        if (error) {
            *error = std::string("no persistent data directory: ") + SDL_GetError();
        }
        return "";
    }
    std::string dir = pref;
    SDL_free(pref);
    return dir;
}

} // namespace platform
