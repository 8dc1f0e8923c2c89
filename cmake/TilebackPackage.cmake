# SPDX-License-Identifier: MIT
# Debian packages by CPack (`cpack -G DEB` in the build folder): tileback,
# the game (component "game"), and tileback-ranking, the ranking server
# (component "server"), each with the Depends that dpkg-shlibdeps reads off
# its programs. Configure with -DCMAKE_INSTALL_PREFIX=/usr for packages: the
# game reads its data from the prefix it was configured with.
set(TILEBACK_MAINTAINER "The Tileback developers <maintainers@tileback.invalid>")

# Each package's doc folder has Debian's copyright (the licences) and changelog.
set(tileback_package_doc ${CMAKE_BINARY_DIR}/package-doc)
configure_file(${CMAKE_SOURCE_DIR}/dist/changelog.in ${tileback_package_doc}/changelog @ONLY)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE tileback_licence)
file(READ ${CMAKE_SOURCE_DIR}/THIRD-PARTY.md tileback_third_party)
file(WRITE ${tileback_package_doc}/copyright
     "Tileback is under the MIT licence, below; what ships with it is listed after it.\n\n"
     "${tileback_licence}\n${tileback_third_party}")
add_custom_command(OUTPUT ${tileback_package_doc}/changelog.gz
    COMMAND gzip -9 -n -k -f changelog
    DEPENDS ${tileback_package_doc}/changelog
    WORKING_DIRECTORY ${tileback_package_doc})
add_custom_target(tileback_package_doc ALL DEPENDS ${tileback_package_doc}/changelog.gz)
foreach(component IN ITEMS game server)
    set(package tileback)
    if(component STREQUAL "server")
        set(package tileback-ranking)
    endif()
    install(FILES ${tileback_package_doc}/copyright ${tileback_package_doc}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()
# The game is installed by the GNU directories (bin, share/tileback), not
# Debian's /usr/games: lintian is told so.
install(FILES ${CMAKE_SOURCE_DIR}/dist/lintian-overrides RENAME tileback
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT game)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tileback)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tileback developers")
set(CPACK_PACKAGE_CONTACT ${TILEBACK_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game)
if(TARGET tileback-ranking)
    list(APPEND CPACK_COMPONENTS_ALL server)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TILEBACK_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME tileback)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME tileback-ranking)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
# CPack indents the lines of a description and writes its empty lines as " .".
set(CPACK_COMPONENT_GAME_DESCRIPTION "touch-screen pattern-memory game
Tileback shows a board of 4 by 5 tiles and a new path across it each time
the player starts tracing one; the player traces, tile by tile, the path
shown N paths earlier. Scores go to an online ranking.

The game draws with its own subsets of Noto Sans CJK JP, shipped with it.")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "ranking server of the game Tileback
tileback-ranking keeps the online ranking of Tileback: it takes players'
registrations, replays each round's record before it keeps the score, and
answers the ranking, from an SQLite file or a PostgreSQL database.")
include(CPack)
