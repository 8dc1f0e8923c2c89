# The browser build, configured by the web preset with the emscripten toolchain
# that scripts/setup-web puts into its cache. It holds the parts of the engine
# that build for wasm so far, and runs their own tests under node; the rest of
# the engine and the game join it as they learn to run in a browser.
if(NOT EMSCRIPTEN)
    message(FATAL_ERROR "TILEBACK_WEB needs emscripten: run scripts/setup-web, then use the web preset")
endif()

find_package(nlohmann_json CONFIG REQUIRED)
find_package(GTest CONFIG REQUIRED)

include(cmake/TilebackWarnings.cmake)
include(cmake/TilebackModule.cmake)

tileback_module(platform_core  platform/core  PUBLIC_DEPS nlohmann_json::nlohmann_json)
tileback_module(platform_rx    platform/rx    PUBLIC_DEPS platform_core)
tileback_module(platform_tween platform/tween PUBLIC_DEPS platform_core)
tileback_module(platform_scene platform/scene PUBLIC_DEPS platform_rx platform_tween)

# The test programs run under node (the toolchain's emulator) and see the real
# file system, so they read the source tree's fixtures as the native ones do.
# Exit codes reach ctest only once the runtime exits.
add_link_options(-sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sSTACK_SIZE=1MB)

enable_testing()
add_subdirectory(tests)

get_property(test_programs DIRECTORY tests PROPERTY BUILDSYSTEM_TARGETS)
foreach(program IN LISTS test_programs)
    target_sources(${program} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/NodeProcessId.cpp)
endforeach()
