// SPDX-License-Identifier: MIT
#pragma once

// GCC says it builds with AddressSanitizer by __SANITIZE_ADDRESS__, clang by
// __has_feature(address_sanitizer); a leak sanitizer alone is clang's too.
#if defined(__SANITIZE_ADDRESS__)
#define TILEBACK_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define TILEBACK_LEAK_CHECKS 1
#endif
#endif

#if defined(TILEBACK_LEAK_CHECKS)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

// Two libraries leave memory they can no longer reach when they start:
// fontconfig's FcInit (288 bytes) and SDL's video start, through the D-Bus
// library (about a kilobyte). Leak checks of sanitizer builds look away for
// the length of those two calls only, on the calling thread, so that
// everything else, our drawing each frame included, is checked. A
// suppression by library name would be wider: it would also hide a leak of
// our own through those libraries (a pattern never destroyed), wherever made.
struct LeakCheckPause {
#if defined(TILEBACK_LEAK_CHECKS)
    LeakCheckPause() {
        __lsan_disable();
    }
    ~LeakCheckPause() {
        __lsan_enable();
    }
#else
    ~LeakCheckPause() {}
#endif
};

} // namespace platform
