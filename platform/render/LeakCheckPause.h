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

// fontconfig and the display's libraries keep allocations for the life of
// the process: leak checks of sanitizer builds look away while they start,
// and see our own code only. Held for the length of a call into them.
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
