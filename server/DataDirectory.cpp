/*
 * Picks a path from the option or the environment without looking at the disk, so the result need
 * not exist.
 */
#include "server/DataDirectory.h"

#include "server/ServerError.h"

#include <cstdlib>

namespace tileback::server {

std::filesystem::path DataDirectory::Resolve(const std::string& option) {
    if (!option.empty()) {
        return option;
    }
    // An empty variable counts as unset, so an empty XDG_DATA_HOME falls through to HOME.
    const auto env = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    if (const std::string dir = env("TILEBACK_DATA_DIR"); !dir.empty()) {
        return dir;
    }
    std::filesystem::path base;
    if (const std::string xdg = env("XDG_DATA_HOME"); !xdg.empty()) {
        base = xdg;
    } else if (const std::string home = env("HOME"); !home.empty()) {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        throw ServerError("no data directory: give --data-dir DIR (HOME is not set)");
    }
    // Only a derived base gets the subfolders; the option and TILEBACK_DATA_DIR are used as given.
    return base / "tileback" / "tileback";
}

} // namespace tileback::server
