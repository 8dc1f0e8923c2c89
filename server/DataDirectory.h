// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

namespace tileback::server {

// The game's persistent data directory, found by the rule the game follows
// (protocol::DataDirectory): the --data-dir option, else TILEBACK_DATA_DIR,
// else the desktop's place for the game. The server keeps its files in its
// "server" folder there.
struct DataDirectory {
    // Throws ServerError when there is no option, no variable and no home.
    static std::filesystem::path Resolve(const std::string& option);
    // The folder of the server's own files under `dataDir`.
    static std::filesystem::path ServerFolder(const std::filesystem::path& dataDir);
};

} // namespace tileback::server
