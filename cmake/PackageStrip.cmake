# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the staged files before they are
# packed: strips the program and its accessibility module as Debian's
# dh_strip does, which also drops the compiler's .comment and .note sections
# that CPack's plain strip keeps.
file(GLOB programs LIST_DIRECTORIES false
    "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/games/*" "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
if(NOT programs)
    message(FATAL_ERROR "no program staged in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
file(GLOB_RECURSE modules LIST_DIRECTORIES false
    "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/lib/*/tumbalo-atk.so")
if(NOT modules)
    message(FATAL_ERROR "no accessibility module staged in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program IN LISTS programs modules)
    execute_process(COMMAND ${CPACK_TUMBALO_STRIP} --remove-section=.comment --remove-section=.note
        ${program} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "strip failed on ${program} (${result})")
    endif()
endforeach()
