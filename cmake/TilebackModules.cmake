# SPDX-License-Identifier: MIT
# The libraries of the engine and of the game, the same in every build: each
# folder is one library, and later ones build on earlier ones. Where a
# platform needs its own implementation, it is another source file behind the
# same header (cmake/TilebackPlatformFiles.cmake), and this build's list
# leaves out the other platform's.
include(cmake/TilebackModule.cmake)
include(cmake/TilebackPlatformFiles.cmake)

# The engine layer.
tileback_module(platform_core    platform/core    PUBLIC_DEPS nlohmann_json::nlohmann_json)
tileback_module(platform_rx      platform/rx      PUBLIC_DEPS platform_core)
tileback_module(platform_tween   platform/tween   PUBLIC_DEPS platform_core)
tileback_module(platform_files   platform/files   PUBLIC_DEPS platform_core
                EXCLUDE ${tileback_left_out_files_files})
tileback_module(platform_scene   platform/scene   PUBLIC_DEPS platform_rx platform_tween platform_files)
tileback_module(platform_input   platform/input   PUBLIC_DEPS platform_scene)
tileback_module(platform_visual  platform/visual  PUBLIC_DEPS platform_scene)
tileback_module(platform_ui      platform/ui      PUBLIC_DEPS platform_input platform_visual)
tileback_module(platform_sim     platform/sim     PUBLIC_DEPS platform_ui)
# What a round needs stops here: the window's devices (the sound's mixer
# among them), the drawing and the network link SDL, fonts and libcurl.
tileback_module(platform_devices platform/devices PUBLIC_DEPS platform_input SDL2::SDL2
                                                  SDL2_mixer::SDL2_mixer
                EXCLUDE ${tileback_left_out_devices_files})
tileback_module(platform_render  platform/render  PUBLIC_DEPS platform_ui platform_visual SDL2::SDL2
                                                  SDL2_ttf::SDL2_ttf SDL2_image::SDL2_image
                                                  ${tileback_render_platform_deps}
                EXCLUDE ${tileback_left_out_render_files})
# The Raster's inner loops come in a scalar form and vector forms that must
# give the same bits: no fused multiply-adds in any of them, whatever the
# target has (a vector form and its scalar reference would fuse differently).
set_source_files_properties(
    ${CMAKE_SOURCE_DIR}/platform/render/RasterSpans.cpp
    ${CMAKE_SOURCE_DIR}/platform/render/RasterSpansX86.cpp
    ${CMAKE_SOURCE_DIR}/platform/render/RasterSpansAvx512.cpp
    ${CMAKE_SOURCE_DIR}/platform/render/RasterSpansWasm.cpp
    TARGET_DIRECTORY platform_render PROPERTIES COMPILE_OPTIONS -ffp-contract=off)
# The browser build draws with WebAssembly SIMD, which every browser a phone
# runs has (a module with it does not load where it is missing); off, the
# drawing is the scalar build the SIMD one is measured against.
if(TILEBACK_WEB)
    option(TILEBACK_WASM_SIMD "Draw with WebAssembly SIMD in the browser build" ON)
    if(TILEBACK_WASM_SIMD)
        target_compile_options(platform_render PRIVATE -msimd128)
    endif()
endif()
tileback_module(platform_net     platform/net     PUBLIC_DEPS platform_rx ${tileback_net_platform_deps}
                EXCLUDE ${tileback_left_out_net_files})

# The game.
# What the game and the ranking server agree on (paths, fields, defaults, the
# data directory) and the rules they share (settings and scoring). Of the
# engine the rules see only platform_core, whose text readers they share with
# the game: no SDL, so the server links them.
tileback_module(game_protocol protocol PUBLIC_DEPS tileback_build_config EXCLUDE ${tileback_left_out_protocol_files})
tileback_module(game_rules    rules    PUBLIC_DEPS game_protocol platform_core)
# The scene-shared store.
tileback_module(game_store    store    PUBLIC_DEPS game_rules platform_scene)
# The player's settings and the texts in the language they choose, which the
# board, the game, the records and the scenes all follow.
tileback_module(game_settings settings PUBLIC_DEPS platform_ui)
tileback_module(game_board    board    PUBLIC_DEPS platform_ui platform_visual game_settings)
# Fades and the ready, go and time-up texts, which the game plays too.
tileback_module(game_effects  effects  PUBLIC_DEPS platform_ui)
# The data file, the ranking's API client and the registrations: no UI.
tileback_module(game_records  records  PUBLIC_DEPS game_protocol game_rules game_store platform_scene
                                                   platform_net platform_files game_settings)
tileback_module(game_play     play     PUBLIC_DEPS game_board game_effects game_store game_rules)
tileback_module(game_scenes   scenes   PUBLIC_DEPS game_records game_board game_effects game_store
                                                   game_replay)
tileback_module(tileback_app_lib app PUBLIC_DEPS tileback_core game_scenes platform_render
                                                 platform_devices platform_files
                EXCLUDE main.cpp ${tileback_left_out_app_files})
# What a recorded round names as the build that played it.
target_compile_definitions(tileback_app_lib PRIVATE TILEBACK_BUILD_ID="tileback ${PROJECT_VERSION}")

# The simulation core: everything a round needs to run headless (the scene
# graph and loader, clock, scheduler, streams, tweens, colliders and pointer
# dispatch, the UI kit's and the world's components as data, the board, the
# game, its effects, the store and the rules), and nothing that draws, opens
# a window or talks to a network. The game, its tests and the ranking
# server's replays link it.
tileback_module(game_replay   replay   PUBLIC_DEPS game_play game_protocol platform_sim)
add_library(tileback_core INTERFACE)
target_link_libraries(tileback_core INTERFACE game_play game_replay platform_sim)
tileback_check_links_none(tileback_core SDL2::SDL2 SDL2_ttf::SDL2_ttf SDL2_image::SDL2_image
                          SDL2_mixer::SDL2_mixer Fontconfig::Fontconfig CURL::libcurl)

# The same seed and input give the same game on every build, so the core's
# floating point is what its source says, operation by operation. A compiler
# may fuse a multiply and an add into one fused multiply-add, rounded once
# instead of twice, wherever the target has the instruction: GCC does so by
# default for any expression, clang within one, and the targets with the
# instruction include a desktop built for its own processor (-march=native)
# and every 64-bit ARM phone, while the browser's wasm and the baseline x86-64
# have none. Fused, a tile's centre on the screen moved by one unit in the
# last place and the finger of the same autoplay landed elsewhere: every round
# of the web.same_game table played differently in a -march=native build.
# Finding and rewriting each contractible expression of the core (the
# camera's mapping, the transforms, the eases, the score's sums) by hand would
# miss the next one written; turning contraction off for the core's modules
# and the rules (which the server's replays share) fixes them all, in every
# build, the browser's included (cmake/TilebackWeb.cmake uses this file). The
# core spends little time in arithmetic; the drawing, which spends much,
# keeps its fused operations.
tileback_modules_linked(tileback_core tileback_core_modules)
tileback_modules_linked(game_rules tileback_rules_modules)
foreach(module IN LISTS tileback_core_modules tileback_rules_modules)
    target_compile_options(${module} PRIVATE -ffp-contract=off)
endforeach()
