# SPDX-License-Identifier: MIT
# The browser build, configured by the web preset with the emscripten toolchain
# that scripts/setup-web puts into its cache. It builds the whole game from the
# same sources as the desktop, with the browser's own file for each seam
# (cmake/TilebackPlatformFiles.cmake), into a page: build/web/page holds
# index.html, tileback.js, tileback.wasm and tileback.data (the fonts and the
# scene files, preloaded into the page's file system), each beside its gzip
# copy for a server that sends those. The engine's lowest libraries also run
# their own tests under node.
if(NOT EMSCRIPTEN)
    message(FATAL_ERROR "TILEBACK_WEB needs emscripten: run scripts/setup-web, then use the web preset")
endif()

find_package(nlohmann_json CONFIG REQUIRED)
find_package(GTest CONFIG REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
# The prefix holds static builds only: the names the native build links by.
foreach(lib SDL2_ttf SDL2_image SDL2_mixer)
    if(NOT TARGET ${lib}::${lib})
        add_library(${lib}::${lib} INTERFACE IMPORTED)
        target_link_libraries(${lib}::${lib} INTERFACE ${lib}::${lib}-static)
    endif()
endforeach()
# The bold face is cut down beside the regular one.
if(NOT TILEBACK_WEB_FONT_BOLD)
    string(REPLACE "-Regular-" "-Bold-" TILEBACK_WEB_FONT_BOLD "${TILEBACK_WEB_FONT}")
endif()
foreach(font TILEBACK_WEB_FONT TILEBACK_WEB_FONT_BOLD)
    if(NOT EXISTS "${${font}}")
        message(FATAL_ERROR "no font ${${font}}: run scripts/setup-web")
    endif()
endforeach()

include(cmake/TilebackWarnings.cmake)
include(cmake/TilebackBuildConfig.cmake)
include(cmake/TilebackModules.cmake)

# The page.
set(TILEBACK_WEB_PAGE_DIR ${CMAKE_BINARY_DIR}/page)
add_executable(tileback app/main.cpp)
target_link_libraries(tileback PRIVATE tileback_app_lib tileback_warnings)
set_target_properties(tileback PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TILEBACK_WEB_PAGE_DIR})
# The emscripten library functions SDL's Web Audio calls: one resumes the
# audio at the page's first gesture, one calls the mixer back. Handed to the
# link in a file, since their names begin with a "$" that no shell may see.
set(tileback_web_library_funcs ${CMAKE_BINARY_DIR}/library-funcs.json)
file(WRITE ${tileback_web_library_funcs} "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
file(GLOB_RECURSE tileback_scene_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scenes-data/*)
set_property(TARGET tileback APPEND PROPERTY LINK_DEPENDS
             ${tileback_scene_files} ${TILEBACK_WEB_FONT} ${TILEBACK_WEB_FONT_BOLD})
target_link_options(tileback PRIVATE
    # The browser paints; the game's frames follow (MainLoopBrowser.cpp).
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sSTACK_SIZE=1MB
    # The page hears the end of a run (--frames, --seconds, a fault) as Module.onExit.
    -sEXIT_RUNTIME=1
    # HTTP through the page's XMLHttpRequest, never cached in IndexedDB.
    -sFETCH=1
    -sFETCH_SUPPORT_INDEXEDDB=0
    # The data directory in IndexedDB.
    -lidbfs.js
    # The page reads the trace through FS and hands over the base URL through
    # ENV before main() runs; it calls the game's entry points for its back
    # key and its text box with ccall (platform/devices/PageBridgeBrowser.cpp,
    # whose EMSCRIPTEN_KEEPALIVE exports them).
    "-sEXPORTED_RUNTIME_METHODS=['FS','ENV','addRunDependency','removeRunDependency','ccall']"
    "-sEXPORTED_FUNCTIONS=['_main']"
    # SDL's Web Audio calls two of emscripten's library functions that only
    # emscripten's own SDL port would bring in (tileback_web_library_funcs).
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${tileback_web_library_funcs}"
    "SHELL:--preload-file ${TILEBACK_WEB_FONT}@/fonts/NotoSansCJKjp-Regular.otf"
    "SHELL:--preload-file ${TILEBACK_WEB_FONT_BOLD}@/fonts/NotoSansCJKjp-Bold.otf"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/licenses/OFL-1.1.txt@/fonts/OFL.txt"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/scenes-data@/scenes-data")

# index.html and the page's script beside the program, the licences (the
# fonts' own beside them, in fonts/, as it travels with them in the data
# file), the gzip copies of everything a server may send compressed, and
# what makes the page an installable web app: its manifest, its icons (drawn
# by scripts/draw-icon, as the desktop's are) and its service worker, which
# keeps the page's files for offline play (cmake/WebServiceWorker.cmake).
set(tileback_page_sources ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/tileback-page.js
    ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest)
set(tileback_page_icons ${TILEBACK_WEB_PAGE_DIR}/icons/tileback.svg
    ${TILEBACK_WEB_PAGE_DIR}/icons/tileback-192.png ${TILEBACK_WEB_PAGE_DIR}/icons/tileback-512.png)
add_custom_command(OUTPUT ${tileback_page_icons}
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/draw-icon ${TILEBACK_WEB_PAGE_DIR}/icons 192 512
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/draw-icon
    COMMENT "Drawing the page's icons")
add_custom_target(tileback_page_icons DEPENDS ${tileback_page_icons})
add_dependencies(tileback tileback_page_icons)
# The files the service worker keeps, relative to the page.
set(tileback_page_kept index.html tileback-page.js tileback.js tileback.wasm tileback.data
    manifest.webmanifest icons/tileback.svg icons/tileback-192.png icons/tileback-512.png)
# Handed to the script as one argument.
string(REPLACE ";" "," tileback_page_kept_arg "${tileback_page_kept}")
set(tileback_page_licences ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/THIRD-PARTY.md
    ${CMAKE_SOURCE_DIR}/licenses/OFL-1.1.txt)
add_custom_command(TARGET tileback POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${tileback_page_sources} ${TILEBACK_WEB_PAGE_DIR}/
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE ${TILEBACK_WEB_PAGE_DIR}/LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/THIRD-PARTY.md ${TILEBACK_WEB_PAGE_DIR}/
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TILEBACK_WEB_PAGE_DIR}/fonts
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/licenses/OFL-1.1.txt
            ${TILEBACK_WEB_PAGE_DIR}/fonts/OFL.txt
    COMMAND gzip -9 -n -k -f index.html tileback-page.js tileback.js tileback.wasm tileback.data
    COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${TILEBACK_WEB_PAGE_DIR}
            -DSOURCE=${CMAKE_SOURCE_DIR}/web/service-worker.js -DFILES=${tileback_page_kept_arg}
            -P ${CMAKE_SOURCE_DIR}/cmake/WebServiceWorker.cmake
    WORKING_DIRECTORY ${TILEBACK_WEB_PAGE_DIR}
    COMMENT "The page in ${TILEBACK_WEB_PAGE_DIR}, with gzip copies")
set_property(TARGET tileback APPEND PROPERTY LINK_DEPENDS ${tileback_page_sources} ${tileback_page_licences}
             ${CMAKE_SOURCE_DIR}/web/service-worker.js ${CMAKE_SOURCE_DIR}/cmake/WebServiceWorker.cmake)

enable_testing()
include(GoogleTest)
# The test programs that run under node: the engine's lowest libraries.
set(tileback_web_tests test_core test_rx test_tween test_scene)
add_subdirectory(tests)

# The libraries in the prefix and the cut-down font, as the renderer will use them.
add_executable(test_web_libraries tests/web/WebLibrariesTest.cpp)
target_link_libraries(test_web_libraries PRIVATE SDL2::SDL2 SDL2_ttf::SDL2_ttf SDL2_image::SDL2_image
                      GTest::gtest GTest::gtest_main tileback_warnings)
target_compile_definitions(test_web_libraries PRIVATE TILEBACK_WEB_FONT="${TILEBACK_WEB_FONT}")
gtest_discover_tests(test_web_libraries DISCOVERY_TIMEOUT 60)

# The drawing's inner loops: each form this build has (WebAssembly SIMD)
# against the scalar one, bit for bit, as the native tests check SSE2 and AVX2.
add_executable(test_raster_spans tests/platform/render/RasterSpansTest.cpp)
target_link_libraries(test_raster_spans PRIVATE platform_render GTest::gtest GTest::gtest_main
                      tileback_warnings)
if(TILEBACK_WASM_SIMD)
    target_compile_options(test_raster_spans PRIVATE -msimd128)
endif()
gtest_discover_tests(test_raster_spans DISCOVERY_TIMEOUT 60)

get_property(test_programs DIRECTORY tests PROPERTY BUILDSYSTEM_TARGETS)
list(APPEND test_programs test_web_libraries test_raster_spans)
# The test programs run under node (the toolchain's emulator) and see the real
# file system, so they read the source tree's fixtures as the native ones do.
# Exit codes reach ctest only once the runtime exits.
foreach(program IN LISTS test_programs)
    get_target_property(type ${program} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
        continue()
    endif()
    target_sources(${program} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/NodeProcessId.cpp)
    target_link_options(${program} PRIVATE
        -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sSTACK_SIZE=1MB)
endforeach()

# The browser's HttpClient for the browser tests: a page runs it with the
# requests to make (tests/web-browser/http-client.test.js).
add_executable(http_client_probe tests/web/HttpClientProbe.cpp)
target_link_libraries(http_client_probe PRIVATE platform_net tileback_warnings)
set_target_properties(http_client_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/probe)
target_link_options(http_client_probe PRIVATE
    -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sSTACK_SIZE=1MB -sFETCH=1 -sFETCH_SUPPORT_INDEXEDDB=0)
