// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

namespace platform {

// The persistent data directory of a browser build. A page's file system
// lives in memory and is gone at the next visit; this backs one folder of it
// with the browser's IndexedDB (emscripten's IDBFS), so the data file
// survives reloads and restarts of the browser. Loading is asynchronous: the
// folder holds what the browser stored only once Mount's `ready` has run,
// so nothing may read it before. After that every change WholeFile makes is
// written back at once, one write-back at a time, the last one always after
// the last change. Used by the browser's main loop only; main thread only.
class BrowserFiles {
public:
    // Called when the folder is loaded: `problem` is empty, or says why the
    // browser keeps nothing (no IndexedDB, storage refused); the folder then
    // works in memory for this visit.
    using Ready = std::function<void(const std::string& problem)>;

    // Creates `dir` with its parents, mounts the IndexedDB-backed file system
    // there, loads what the browser stored and then calls `ready` from the
    // browser's event loop. Installs WholeFile's after-change hook. Call once.
    static void Mount(const std::string& dir, Ready ready);
};

} // namespace platform
