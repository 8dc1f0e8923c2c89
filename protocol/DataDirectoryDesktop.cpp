// SPDX-License-Identifier: MIT
// A desktop's place for the data, by the XDG base directory rule: the same
// path SDL names the game's preference path, found without SDL so that the
// ranking server finds it too.
#include "protocol/DataDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tileback::protocol {

std::string DataDirectory::PlatformDefault(std::string* error) {
    const auto env = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    std::filesystem::path base;
    if (const std::string xdg = env("XDG_DATA_HOME"); !xdg.empty()) {
        base = xdg;
    } else if (const std::string home = env("HOME"); !home.empty()) {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        if (error) {
            *error = "no persistent data directory: neither XDG_DATA_HOME nor HOME is set";
        }
        return "";
    }
    const std::filesystem::path dir = base / kOrganisation / kApplication;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        if (error) {
            *error = "no persistent data directory: cannot create " + dir.string() + ": " +
                     ec.message();
        }
        return "";
    }
    return dir.string();
}

} // namespace tileback::protocol
