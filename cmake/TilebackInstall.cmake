# SPDX-License-Identifier: MIT
# What a desktop install holds, by the GNU directories: the programs in bin,
# the scene data and the fonts (with their licence) in share/tileback, the desktop entry, AppStream metainfo,
# icons and man pages where a desktop and man look for them, the licences in
# share/doc. Two components, which the packages follow (cmake/TilebackPackage.cmake):
# "game" (tileback) and "server" (tileback-ranking).
set(TILEBACK_APP_ID io.github.tileback.Tileback)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The icon, drawn by scripts/draw-icon: an SVG and PNGs of the hicolor sizes.
set(tileback_icon_sizes 48 64 128 192 256 512)
set(tileback_icon_dir ${CMAKE_BINARY_DIR}/icons)
set(tileback_icon_files ${tileback_icon_dir}/tileback.svg)
foreach(size IN LISTS tileback_icon_sizes)
    list(APPEND tileback_icon_files ${tileback_icon_dir}/tileback-${size}.png)
endforeach()
add_custom_command(OUTPUT ${tileback_icon_files}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/draw-icon ${tileback_icon_dir}
            ${tileback_icon_sizes}
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/draw-icon
    COMMENT "Drawing the icon")

# The man pages and the metainfo, with the version and the install's places
# filled in; man pages compressed, as Debian's policy has them.
set(tileback_man_dir ${CMAKE_BINARY_DIR}/man)
configure_file(${CMAKE_SOURCE_DIR}/dist/tileback.6.in ${tileback_man_dir}/tileback.6 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/dist/tileback-ranking.8.in ${tileback_man_dir}/tileback-ranking.8 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/dist/${TILEBACK_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/dist/${TILEBACK_APP_ID}.metainfo.xml @ONLY)
add_custom_command(OUTPUT ${tileback_man_dir}/tileback.6.gz ${tileback_man_dir}/tileback-ranking.8.gz
    COMMAND gzip -9 -n -k -f tileback.6 tileback-ranking.8
    DEPENDS ${tileback_man_dir}/tileback.6 ${tileback_man_dir}/tileback-ranking.8
    WORKING_DIRECTORY ${tileback_man_dir}
    COMMENT "Compressing the man pages")
add_custom_target(tileback_shipped ALL DEPENDS ${tileback_icon_files}
    ${tileback_man_dir}/tileback.6.gz ${tileback_man_dir}/tileback-ranking.8.gz)

# The game.
install(TARGETS tileback RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/scenes-data DESTINATION ${TILEBACK_DATA_DIR} COMPONENT game)
install(FILES ${TILEBACK_FONT_BUILD_DIR}/NotoSansCJKjp-Regular.otf ${TILEBACK_FONT_BUILD_DIR}/NotoSansCJKjp-Bold.otf
        ${TILEBACK_FONT_BUILD_DIR}/OFL.txt DESTINATION ${TILEBACK_DATA_DIR}/fonts COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${TILEBACK_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES ${CMAKE_BINARY_DIR}/dist/${TILEBACK_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
install(FILES ${tileback_icon_dir}/tileback.svg RENAME ${TILEBACK_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT game)
foreach(size IN LISTS tileback_icon_sizes)
    install(FILES ${tileback_icon_dir}/tileback-${size}.png RENAME ${TILEBACK_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT game)
endforeach()
install(FILES ${tileback_man_dir}/tileback.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/THIRD-PARTY.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tileback COMPONENT game)

# The ranking server.
if(TARGET tileback-ranking)
    install(TARGETS tileback-ranking RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
    install(FILES ${tileback_man_dir}/tileback-ranking.8.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT server)
    install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/THIRD-PARTY.md
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tileback-ranking COMPONENT server)
endif()
