// SPDX-License-Identifier: MIT
// Test programs built for the web run under node. emscripten answers the same
// process id to every program, so test folders named after it would collide
// when ctest runs programs side by side; this gives each program node's own
// process id, as a native program has its own. emscripten leaves the system
// call weak so that a program can answer it.
#include <emscripten.h>

EM_JS(int, tileback_node_process_id, (), { return process.pid; });

extern "C" int __syscall_getpid() {
    return tileback_node_process_id();
}
