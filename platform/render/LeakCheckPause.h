#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

// fontconfig and the display's libraries keep allocations for the life of
// the process: leak checks of sanitizer builds look away while they start,
// and see our own code only. Held for the length of a call into them.
struct LeakCheckPause {
#if defined(__SANITIZE_ADDRESS__)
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
