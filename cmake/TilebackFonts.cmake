# SPDX-License-Identifier: MIT
# The game's own fonts: "Noto Sans CJK JP", regular and bold, cut down by
# scripts/font-subset to the characters the game can show, as the browser
# build's are, into build/PRESET/fonts. The game in the build tree draws with
# them, and they are installed with the data (cmake/TilebackInstall.cmake);
# fontconfig is only the fallback for a character outside them.
set(TILEBACK_FONT_BUILD_DIR ${CMAKE_BINARY_DIR}/fonts)
file(GLOB_RECURSE tileback_font_text_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scenes-data/*.json)
list(APPEND tileback_font_text_sources ${CMAKE_SOURCE_DIR}/web/font-text.txt)
add_custom_command(
    OUTPUT ${TILEBACK_FONT_BUILD_DIR}/NotoSansCJKjp-Regular.otf ${TILEBACK_FONT_BUILD_DIR}/NotoSansCJKjp-Bold.otf
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/font-subset all ${TILEBACK_FONT_BUILD_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/licenses/OFL-1.1.txt
            ${TILEBACK_FONT_BUILD_DIR}/OFL.txt
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/font-subset ${CMAKE_SOURCE_DIR}/licenses/OFL-1.1.txt
            ${tileback_font_text_sources}
    COMMENT "Cutting the game's fonts down to the characters it shows")
add_custom_target(tileback_fonts ALL DEPENDS
    ${TILEBACK_FONT_BUILD_DIR}/NotoSansCJKjp-Regular.otf ${TILEBACK_FONT_BUILD_DIR}/NotoSansCJKjp-Bold.otf)
