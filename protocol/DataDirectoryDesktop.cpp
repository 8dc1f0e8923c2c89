// SPDX-License-Identifier: MIT
// A desktop's place for the data, by the XDG base directory rule:
// $XDG_DATA_HOME/tileback, found without SDL so that the ranking server finds
// it too. Earlier builds kept the data one folder deeper, in
// tileback/tileback (SDL's preference path for organisation and application
// both "tileback"); what is found there is moved up once.
#include "protocol/DataDirectory.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tileback::protocol {

namespace fs = std::filesystem;

DataDirectory::MoveResult DataDirectory::MoveOldPlace(const fs::path& dir) {
    MoveResult result;
    const fs::path old = dir / kOldFolder;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(old, ec))) {
        return result;
    }
    // Each entry is renamed on its own: a rename is whole or not at all, so
    // whatever cannot move stays where it was, and nothing is lost.
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(old, ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(it->path());
    }
    if (ec) {
        result.left.push_back(old.string() + ": " + ec.message());
        return result;
    }
    for (const fs::path& from : entries) {
        const fs::path to = dir / from.filename();
        std::error_code exists;
        if (fs::exists(fs::symlink_status(to, exists))) {
            result.left.push_back(from.string() + ": " + to.string() + " is there already");
            continue;
        }
        std::error_code moved;
        fs::rename(from, to, moved);
        if (moved) {
            // Another process (the game and its server start together) may have moved it first.
            if (!fs::exists(fs::symlink_status(from, exists))) {
                continue;
            }
            result.left.push_back(from.string() + ": " + moved.message());
            continue;
        }
        ++result.moved;
    }
    std::error_code removed;
    if (result.left.empty()) {
        fs::remove(old, removed);
    }
    return result;
}

std::string DataDirectory::PlatformDefault(std::string* error) {
    const auto env = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    fs::path base;
    if (const std::string xdg = env("XDG_DATA_HOME"); !xdg.empty()) {
        base = xdg;
    } else if (const std::string home = env("HOME"); !home.empty()) {
        base = fs::path(home) / ".local" / "share";
    } else {
        if (error) {
            *error = "no persistent data directory: neither XDG_DATA_HOME nor HOME is set";
        }
        return "";
    }
    const fs::path dir = base / kApplication;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        if (error) {
            *error = "no persistent data directory: cannot create " + dir.string() + ": " +
                     ec.message();
        }
        return "";
    }
    const MoveResult move = MoveOldPlace(dir);
    if (move.moved > 0 || !move.left.empty()) {
        const fs::path old = dir / kOldFolder;
        if (move.left.empty()) {
            std::fprintf(stderr, "tileback: moved the data from %s to %s\n", old.c_str(),
                         dir.c_str());
        } else {
            // Said each time until it is sorted out by hand: the data left there is still there.
            std::fprintf(stderr,
                         "tileback: the data in %s could not all be moved to %s; left there: %s\n",
                         old.c_str(), dir.c_str(), move.left.front().c_str());
        }
    }
    return dir.string();
}

} // namespace tileback::protocol
