# SPDX-License-Identifier: MIT
# The generated header config/BuildConfig.h (from cmake/BuildConfig.h.in):
# what the build knows that the programs need at run time. The interface
# library tileback_build_config puts it on the include path of the modules
# that link it (the protocol, so the game and the server both).
include(GNUInstallDirs)
configure_file(${CMAKE_SOURCE_DIR}/cmake/BuildConfig.h.in
               ${CMAKE_BINARY_DIR}/generated/config/BuildConfig.h @ONLY)
add_library(tileback_build_config INTERFACE)
target_include_directories(tileback_build_config INTERFACE ${CMAKE_BINARY_DIR}/generated)
