# The browser build, configured by the web preset with the emscripten toolchain
# that scripts/setup-web puts into its cache. It holds the parts of the engine
# that build for wasm so far, and runs their own tests under node; the rest of
# the engine and the game join it as they learn to run in a browser.
if(NOT EMSCRIPTEN)
    message(FATAL_ERROR "TILEBACK_WEB needs emscripten: run scripts/setup-web, then use the web preset")
endif()

find_package(nlohmann_json CONFIG REQUIRED)
find_package(GTest CONFIG REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_image CONFIG REQUIRED)
# The prefix holds static builds only: the names the native build links by.
foreach(lib SDL2_ttf SDL2_image)
    if(NOT TARGET ${lib}::${lib})
        add_library(${lib}::${lib} INTERFACE IMPORTED)
        target_link_libraries(${lib}::${lib} INTERFACE ${lib}::${lib}-static)
    endif()
endforeach()

include(cmake/TilebackWarnings.cmake)
include(cmake/TilebackModule.cmake)

tileback_module(platform_core  platform/core  PUBLIC_DEPS nlohmann_json::nlohmann_json)
tileback_module(platform_rx    platform/rx    PUBLIC_DEPS platform_core)
tileback_module(platform_tween platform/tween PUBLIC_DEPS platform_core)
tileback_module(platform_scene platform/scene PUBLIC_DEPS platform_rx platform_tween)

enable_testing()
include(GoogleTest)
add_subdirectory(tests)

# The libraries in the prefix and the cut-down font, as the renderer will use them.
add_executable(test_web_libraries tests/web/WebLibrariesTest.cpp)
target_link_libraries(test_web_libraries PRIVATE SDL2::SDL2 SDL2_ttf::SDL2_ttf SDL2_image::SDL2_image
                      GTest::gtest GTest::gtest_main tileback_warnings)
target_compile_definitions(test_web_libraries PRIVATE TILEBACK_WEB_FONT="${TILEBACK_WEB_FONT}")
gtest_discover_tests(test_web_libraries DISCOVERY_TIMEOUT 60)

get_property(test_programs DIRECTORY tests PROPERTY BUILDSYSTEM_TARGETS)
list(APPEND test_programs test_web_libraries)
# The test programs run under node (the toolchain's emulator) and see the real
# file system, so they read the source tree's fixtures as the native ones do.
# Exit codes reach ctest only once the runtime exits.
foreach(program IN LISTS test_programs)
    target_sources(${program} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/NodeProcessId.cpp)
    target_link_options(${program} PRIVATE
        -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sSTACK_SIZE=1MB)
endforeach()
