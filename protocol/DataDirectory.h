// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
    // The name of the desktop's place, under the XDG data home.
    static constexpr const char* kApplication = "tileback";
    // The folder under the desktop's place where earlier builds kept the data
    // (SDL's preference path, organisation and application both "tileback").
    static constexpr const char* kOldFolder = "tileback";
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
    // "${XDG_DATA_HOME:-$HOME/.local/share}/tileback", in a browser
    // kBrowserDefault. On a desktop, data found in the earlier place (the
    // folder kOldFolder under it) is moved up first, once, with a line on
    // stderr saying so. Empty when there is none; `error`, when given, then
    // receives why.
    static std::string PlatformDefault(std::string* error = nullptr);

    // What MoveOldPlace did: how many entries it moved, and, for each one it
    // left where it was, which and why.
    struct MoveResult {
        int moved = 0;
        std::vector<std::string> left;
    };
    // Moves each entry of `dir`/kOldFolder up into `dir`, one rename each,
    // and removes the emptied folder. An entry whose name `dir` holds already,
    // or that cannot be renamed, stays where it was: nothing is overwritten
    // and nothing is lost. Nothing to do when there is no such folder.
    static MoveResult MoveOldPlace(const std::filesystem::path& dir);
};

} // namespace tileback::protocol
