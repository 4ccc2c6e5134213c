# tumbalo_embed_resources(<target> <file>...): builds the files into <target>.
#
# At build time EmbedResources.cmake (run with `cmake -P`) writes one C++
# source that defines forms::embeddedResources(), a table of the files' bytes
# under their base names, and that source is compiled into <target>.  It runs
# again when a file, the list of files or the script changes.  Call it once
# for every executable that links tumbalo_forms, from the directory that
# defines the executable, with no files if it embeds none: the table is
# defined once per executable, so there is nothing for the linker to drop and
# nothing to register at start-up.
include_guard(GLOBAL)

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

    set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedResources.cmake)
    list(LENGTH paths count)
    add_custom_command(OUTPUT ${source}
        COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -DOUTPUT=${source} -P ${script}
        DEPENDS ${paths} ${manifest} ${script}
        COMMENT "Embedding ${count} resources into ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE ${source})
endfunction()
