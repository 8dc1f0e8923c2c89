// SPDX-License-Identifier: MIT
#pragma once

// What the fuzz targets share: a quiet stderr (the game's own one-line
// complaints would drown libFuzzer's report; the sanitizers write to the
// descriptor, not the stream) and a scratch directory of their own.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>

namespace tileback::fuzz {

inline void QuietStderr() {
    static bool done = false;
    if (!done) {
        done = true;
        std::cerr.rdbuf(nullptr);
    }
}

// A directory under the system's temporary one, made once a process and
// removed at exit.
inline const std::filesystem::path& ScratchDirectory() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path d = std::filesystem::temp_directory_path() /
                                  ("tileback-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchDirectory(), ignored);
        });
        return d;
    }();
    return dir;
}

} // namespace tileback::fuzz
