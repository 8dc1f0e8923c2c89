# SPDX-License-Identifier: MIT
# tileback_module(NAME DIR [PUBLIC_DEPS ...] [EXCLUDE file ...] [FILES file ...])
# Builds every .cpp under DIR (or only the FILES named) into a static library
# NAME. A folder without sources becomes an interface library, so folders can
# fill in over time.
#
# A module sees only its own headers and those of the modules it links: its
# include path is a tree of its own under the build folder holding DIR (or,
# with FILES, just the headers beside those files), so an include of a
# module it does not depend on fails to compile. Dependencies run one way.
function(tileback_module name dir)
    cmake_parse_arguments(M "" "" "PUBLIC_DEPS;EXCLUDE;FILES" ${ARGN})
    if(M_FILES)
        set(sources)
        foreach(f IN LISTS M_FILES)
            list(APPEND sources ${CMAKE_SOURCE_DIR}/${dir}/${f})
        endforeach()
    else()
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    endif()
    foreach(ex IN LISTS M_EXCLUDE)
        list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${dir}/${ex})
    endforeach()

    set(root ${CMAKE_BINARY_DIR}/include/${name})
    file(REMOVE_RECURSE ${root})
    if(M_FILES)
        file(MAKE_DIRECTORY ${root}/${dir})
        foreach(f IN LISTS M_FILES)
            string(REGEX REPLACE "\\.cpp$" ".h" header ${f})
            file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${dir}/${header} ${root}/${dir}/${header} SYMBOLIC)
        endforeach()
    else()
        get_filename_component(parent ${root}/${dir} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${dir} ${root}/${dir} SYMBOLIC)
    endif()

    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${root})
        target_link_libraries(${name} PUBLIC ${M_PUBLIC_DEPS} PRIVATE tileback_warnings)
        set_target_properties(${name} PROPERTIES TILEBACK_MODULE ON)
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${root})
        target_link_libraries(${name} INTERFACE ${M_PUBLIC_DEPS})
    endif()
endfunction()

# tileback_targets_linked(TARGET OUT)
# Sets OUT to TARGET and every library it links, directly or through the
# libraries it links, each once (imported libraries by their names).
function(tileback_targets_linked target out)
    set(seen)
    set(queue ${target})
    while(queue)
        list(POP_FRONT queue current)
        if(current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        if(NOT TARGET ${current})
            continue()
        endif()
        get_target_property(type ${current} TYPE)
        set(links)
        get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND links ${interface})
        endif()
        # An executable's links are only in LINK_LIBRARIES.
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${current} LINK_LIBRARIES)
            if(direct)
                list(APPEND links ${direct})
            endif()
        endif()
        foreach(l IN LISTS links)
            # Generator expressions ($<LINK_ONLY:x>) name the library inside.
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
            if(NOT l MATCHES "^\\$<")
                list(APPEND queue ${l})
            endif()
        endforeach()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# tileback_modules_linked(TARGET OUT)
# Sets OUT to the modules that TARGET is or links, directly or through the
# modules it links, each once.
function(tileback_modules_linked target out)
    tileback_targets_linked(${target} linked)
    set(modules)
    foreach(t IN LISTS linked)
        if(TARGET ${t})
            get_target_property(type ${t} TYPE)
            if(NOT type STREQUAL "INTERFACE_LIBRARY")
                get_target_property(module ${t} TILEBACK_MODULE)
                if(module)
                    list(APPEND modules ${t})
                endif()
            endif()
        endif()
    endforeach()
    set(${out} ${modules} PARENT_SCOPE)
endfunction()

# tileback_check_links_none(TARGET forbidden...)
# Fails the configuration when TARGET links, directly or through the modules
# it links, any of the forbidden libraries: so a module that must stay free
# of them (the simulation core of SDL, fonts and libcurl) cannot come to
# depend on one unnoticed.
function(tileback_check_links_none target)
    tileback_targets_linked(${target} linked)
    foreach(forbidden IN LISTS ARGN)
        if(forbidden IN_LIST linked)
            message(FATAL_ERROR "${target} must not link ${forbidden}, but does through the modules it links")
        endif()
    endforeach()
endfunction()
