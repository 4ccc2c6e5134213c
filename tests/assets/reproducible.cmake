# Runs the artwork generator into a scratch folder and compares every file it
# writes with the committed one, byte for byte.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(
    COMMAND ${PYTHON} ${SOURCE_DIR}/tools/artwork/generate.py ${WORK_DIR}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the artwork generator failed (${result})")
endif()
file(GLOB_RECURSE drawn LIST_DIRECTORIES false RELATIVE ${WORK_DIR} ${WORK_DIR}/*)
if(NOT drawn)
    message(FATAL_ERROR "the artwork generator wrote nothing")
endif()
set(differ)
foreach(name IN LISTS drawn)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
        ${WORK_DIR}/${name} ${SOURCE_DIR}/assets/${name} RESULT_VARIABLE same)
    if(NOT same EQUAL 0)
        list(APPEND differ ${name})
    endif()
endforeach()
if(differ)
    message(FATAL_ERROR "drawn anew, these differ from assets/: ${differ}")
endif()
message(STATUS "all of ${drawn} drawn anew are unchanged")
