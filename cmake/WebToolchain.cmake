# SPDX-License-Identifier: MIT
# The toolchain file of the web preset. It finds the cache that scripts/setup-web
# fills (TILEBACK_WEB_CACHE, else tileback-web in the XDG cache folder, as that
# script chooses) and loads the toolchain written there: emscripten, the wasm
# prefix holding SDL2 and the other libraries, and the ABI they were built with.
# The first configure remembers the cache, so a later rebuild finds the same one.
if(NOT TILEBACK_WEB_CACHE)
    if(NOT "$ENV{TILEBACK_WEB_CACHE}" STREQUAL "")
        set(TILEBACK_WEB_CACHE "$ENV{TILEBACK_WEB_CACHE}")
    elseif(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
        set(TILEBACK_WEB_CACHE "$ENV{XDG_CACHE_HOME}/tileback-web")
    else()
        set(TILEBACK_WEB_CACHE "$ENV{HOME}/.cache/tileback-web")
    endif()
    set(TILEBACK_WEB_CACHE "${TILEBACK_WEB_CACHE}" CACHE PATH "Where scripts/setup-web put the web toolchain")
endif()
if(NOT EXISTS "${TILEBACK_WEB_CACHE}/toolchain.cmake")
    message(FATAL_ERROR "no web toolchain in ${TILEBACK_WEB_CACHE}: run scripts/setup-web first")
endif()
# CMake's check projects load this file again: they find the same cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TILEBACK_WEB_CACHE)
include("${TILEBACK_WEB_CACHE}/toolchain.cmake")
