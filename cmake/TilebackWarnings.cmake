# SPDX-License-Identifier: MIT
# tileback_warnings: the warnings every target of this project compiles with,
# errors when TILEBACK_WERROR is on.
add_library(tileback_warnings INTERFACE)
target_compile_options(tileback_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wconversion -Wshadow -Wno-sign-conversion)
if(TILEBACK_WERROR)
    target_compile_options(tileback_warnings INTERFACE -Werror)
endif()
