# tumbalo_embed_resources(<target> <file>...): builds the files into <target>.
#
# At build time the tool tumbalo_embed (EmbedResources.cpp) writes one C++
# source that defines forms::embeddedResources(), a table of the files under
# their base names: a PNG file decoded into its pixels, any other file as its
# bytes.  That source is compiled into <target>.  It runs again when a file,
# the list of files or the tool changes.  Call it once for every executable
# that links tumbalo_forms, from the directory that defines the executable,
# with no files if it embeds none: the table is defined once per executable,
# so there is nothing for the linker to drop and nothing to register at
# start-up.
#
# The tool runs on the build machine.  A cross build names one built for the
# build machine with -DTUMBALO_EMBED_TOOL=<path> (for instance from a native
# build: cmake --build <native build> --target tumbalo_embed).
include_guard(GLOBAL)

set(TUMBALO_EMBED_TOOL "" CACHE FILEPATH
    "A tumbalo_embed built for the build machine, for cross builds (empty: build it here)")
if(CMAKE_CROSSCOMPILING AND NOT TUMBALO_EMBED_TOOL)
    message(FATAL_ERROR "A cross build runs tumbalo_embed on the build machine: build it natively "
        "(cmake --build <native build> --target tumbalo_embed) and name it with "
        "-DTUMBALO_EMBED_TOOL=<path>")
endif()

# The tool itself, with the PNG decoder (forms/CMakeLists.txt).
function(tumbalo_add_embed_tool)
    if(TUMBALO_EMBED_TOOL)
        return()
    endif()
    add_executable(tumbalo_embed ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedResources.cpp)
    target_link_libraries(tumbalo_embed PRIVATE tumbalo_png tumbalo_warnings)
endfunction()

function(tumbalo_embed_resources target)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
        message(FATAL_ERROR "tumbalo_embed_resources: ${target} is not an executable")
    endif()

    set(paths)
    set(names)
    foreach(file IN LISTS ARGN)
        cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE
            OUTPUT_VARIABLE path)
        cmake_path(GET path FILENAME name)
        # The characters a layout may use in a resource reference.
        if(NOT name MATCHES "^[A-Za-z0-9._-]+$")
            message(FATAL_ERROR "tumbalo_embed_resources: ${name} is not a usable resource name")
        endif()
        if(name IN_LIST names)
            message(FATAL_ERROR "tumbalo_embed_resources: two resources named ${name} in ${target}")
        endif()
        list(APPEND names ${name})
        list(APPEND paths ${path})
    endforeach()

    # The list of files lives in a file of its own, rewritten only when it
    # changes, so that adding or removing a file regenerates the table.
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
    set(manifest ${dir}/files.txt)
    set(source ${dir}/resources.cpp)
    string(JOIN "\n" content ${paths})
    if(EXISTS ${manifest})
        file(READ ${manifest} old)
    endif()
    if(NOT EXISTS ${manifest} OR NOT old STREQUAL content)
        file(WRITE ${manifest} "${content}")
    endif()

    if(TUMBALO_EMBED_TOOL)
        set(tool ${TUMBALO_EMBED_TOOL})
    else()
        set(tool tumbalo_embed)
    endif()
    list(LENGTH paths count)
    add_custom_command(OUTPUT ${source}
        COMMAND ${tool} ${manifest} ${source}
        DEPENDS ${paths} ${manifest} ${tool}
        COMMENT "Embedding ${count} resources into ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE ${source})
endfunction()
