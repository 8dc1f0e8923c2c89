# SPDX-License-Identifier: MIT
# The generated header config/BuildConfig.h (from cmake/BuildConfig.h.in):
# what the build knows that the programs need at run time, the version and
# where the data is. The interface library tileback_build_config puts it on
# the include path of the modules that link it (the protocol, so the game and
# the server both).
include(GNUInstallDirs)
set(TILEBACK_DATA_DIR ${CMAKE_INSTALL_DATADIR}/tileback)
set(TILEBACK_FULL_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR}/tileback)
file(RELATIVE_PATH TILEBACK_DATA_DIR_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${TILEBACK_FULL_DATA_DIR})
configure_file(${CMAKE_SOURCE_DIR}/cmake/BuildConfig.h.in
               ${CMAKE_BINARY_DIR}/generated/config/BuildConfig.h @ONLY)
add_library(tileback_build_config INTERFACE)
target_include_directories(tileback_build_config INTERFACE ${CMAKE_BINARY_DIR}/generated)
