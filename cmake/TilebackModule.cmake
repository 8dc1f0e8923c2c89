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
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${root})
        target_link_libraries(${name} INTERFACE ${M_PUBLIC_DEPS})
    endif()
endfunction()
