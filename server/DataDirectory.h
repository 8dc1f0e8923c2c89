#pragma once

#include <filesystem>
#include <string>

namespace tileback::server {

// The game's persistent data directory, found the way the game finds it:
// the --data-dir option, else TILEBACK_DATA_DIR, else SDL's preference path
// for the game on Linux, "${XDG_DATA_HOME:-$HOME/.local/share}/tileback/tileback/".
// The server keeps its files in its "server" folder.
struct DataDirectory {
    // Throws ServerError when there is no option, no variable and no home.
    static std::filesystem::path Resolve(const std::string& option);
    // The folder of the server's own files under `dataDir`.
    static std::filesystem::path ServerFolder(const std::filesystem::path& dataDir) {
        return dataDir / "server";
    }
};

} // namespace tileback::server
