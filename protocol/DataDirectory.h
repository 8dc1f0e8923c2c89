// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace tileback::protocol {

// The game's persistent data directory: the one place whose files survive
// restarts and updates of the program. The game keeps its data file there and
// the local ranking server its database, token and log (in ServerFolder), so
// both find it by this one rule: the command line's --data-dir, else
// TILEBACK_DATA_DIR, else the platform's own place.
class DataDirectory {
public:
    // The environment variable that names the directory when no option does.
    static constexpr const char* kEnvironmentVariable = "TILEBACK_DATA_DIR";
    // The organisation and application names the desktop's place is filed under.
    static constexpr const char* kOrganisation = "tileback";
    static constexpr const char* kApplication = "tileback";
    // Where a browser keeps the data: the folder of the page's file system
    // that is backed by the browser's IndexedDB (platform::BrowserFiles).
    static constexpr const char* kBrowserDefault = "/data";
    // The folder of the local ranking server's own files, under the directory.
    static constexpr const char* kServerFolder = "server";

    // The directory to use: `option` when it is given and not empty, else
    // TILEBACK_DATA_DIR when it is set and not empty, else PlatformDefault().
    // The result is absolute and has no trailing slash. Empty when the
    // platform has no such directory; `error`, when given, then receives why.
    static std::string Resolve(const std::optional<std::string>& option,
                               std::string* error = nullptr);

    // The platform's own place, which it creates: on a desktop
    // "${XDG_DATA_HOME:-$HOME/.local/share}/tileback/tileback" (the path SDL
    // gives the game as its preference path), in a browser kBrowserDefault.
    // Empty when there is none; `error`, when given, then receives why.
    static std::string PlatformDefault(std::string* error = nullptr);
};

} // namespace tileback::protocol
