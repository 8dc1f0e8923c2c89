// SPDX-License-Identifier: MIT
#include "platform/files/BrowserFiles.h"

#include "platform/files/WholeFile.h"

#include <emscripten.h>

#include <iostream>
#include <utility>

namespace platform {

namespace {

struct State {
    std::string dir;
    BrowserFiles::Ready ready;
    // A write-back is running; another change came while it ran.
    bool flushing = false;
    bool again = false;
    // The first failed write-back is told, once.
    bool told = false;
};

State& TheState() {
    static State state;
    return state;
}

// Whether `path` is `dir` or lies inside it.
bool Inside(const std::string& path, const std::string& dir) {
    return path.size() >= dir.size() && path.compare(0, dir.size(), dir) == 0 &&
           (path.size() == dir.size() || dir == "/" || path[dir.size()] == '/');
}

} // namespace

// The answers of the browser's file system, called from its event loop.
extern "C" {
void platform_browser_storage_loaded(int problem);
void platform_browser_storage_flushed(int ok);
}

namespace {

// problem: 0 loaded; 1 the folder could not be mounted; 2 nothing could be loaded.
// The browser's own words go to the console. (JavaScript, which clang-format
// would take for C++.)
// clang-format off
EM_JS(void, platform_browser_storage_mount, (const char* dir), {
    var path = UTF8ToString(dir);
    try {
        FS.mkdirTree(path);
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        err("IndexedDB file system at " + path + ": " + e);
        _platform_browser_storage_loaded(1);
        return;
    }
    FS.syncfs(true, function (e) {
        if (e) {
            err("IndexedDB file system at " + path + ": " + e);
        }
        _platform_browser_storage_loaded(e ? 2 : 0);
    });
});

EM_JS(void, platform_browser_storage_flush, (), {
    FS.syncfs(false, function (e) {
        if (e) {
            err("IndexedDB file system: " + e);
        }
        _platform_browser_storage_flushed(e ? 0 : 1);
    });
});
// clang-format on

void Flush() {
    State& s = TheState();
    if (s.flushing) {
        // The running write-back may have read the folder before this change.
        s.again = true;
        return;
    }
    s.flushing = true;
    s.again = false;
    platform_browser_storage_flush();
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void platform_browser_storage_loaded(int problem) {
    State& s = TheState();
    std::string why;
    if (problem == 1) {
        why = "the browser's storage cannot be opened";
    } else if (problem == 2) {
        why = "the browser's storage cannot be read";
    }
    if (problem == 0) {
        WholeFile::SetAfterChange([](const std::string& path) {
            if (Inside(path, TheState().dir)) {
                Flush();
            }
        });
    }
    BrowserFiles::Ready ready = std::move(s.ready);
    s.ready = nullptr;
    if (ready) {
        ready(why);
    }
}

extern "C" EMSCRIPTEN_KEEPALIVE void platform_browser_storage_flushed(int ok) {
    State& s = TheState();
    s.flushing = false;
    if (!ok && !s.told) {
        s.told = true;
        std::cerr << "tileback: " << s.dir
                  << ": the browser did not store the last change (it is kept for this visit)\n";
    }
    if (s.again) {
        Flush();
    }
}

void BrowserFiles::Mount(const std::string& dir, Ready ready) {
    State& s = TheState();
    s.dir = dir;
    s.ready = std::move(ready);
    platform_browser_storage_mount(dir.c_str());
}

} // namespace platform
