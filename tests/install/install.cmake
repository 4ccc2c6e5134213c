# Installs the build into a scratch prefix and checks what a desktop finds
# there: the program and the accessibility module it loads for screen
# readers (ATK_MODULE, under the prefix), its manual page and documents, a
# valid menu entry, the
# die icon at every size, and metainfo that AppStream accepts without a
# single note, whose launchable is the menu entry and whose categories are
# the menu entry's.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${result})")
endif()
set(metainfo share/metainfo/org.example.tumbalo.metainfo.xml)
set(expected bin/tumbalo share/applications/tumbalo.desktop
    share/icons/hicolor/scalable/apps/tumbalo.svg ${metainfo} share/man/man6/tumbalo.6.gz
    share/doc/tumbalo/copyright share/doc/tumbalo/changelog.gz ${ATK_MODULE})
foreach(size 16 32 48 64 128 256)
    list(APPEND expected share/icons/hicolor/${size}x${size}/apps/tumbalo.png)
endforeach()
foreach(file IN LISTS expected)
    if(NOT EXISTS ${PREFIX}/${file})
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
execute_process(COMMAND ${VALIDATE} ${PREFIX}/share/applications/tumbalo.desktop
    RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT result EQUAL 0 OR NOT said STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate: ${result} ${said}")
endif()

# The metainfo on its own and in the tree (the tree check finds the menu
# entry the launchable names), pedantic hints included.
foreach(what IN ITEMS "validate;${PREFIX}/${metainfo}" "validate-tree;${PREFIX}")
    execute_process(COMMAND ${APPSTREAMCLI} ${what} --no-net --pedantic
        RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
    string(STRIP "${said}" said)
    if(NOT result EQUAL 0 OR NOT said MATCHES "^[^\n]*Validation was successful\\.$")
        message(FATAL_ERROR "appstreamcli ${what}: ${result}\n${said}")
    endif()
endforeach()

file(READ ${PREFIX}/share/applications/tumbalo.desktop entry)
string(REGEX MATCH "\nCategories=([^\n]*);\n" entry "${entry}")
set(entry "${CMAKE_MATCH_1}")
file(READ ${PREFIX}/${metainfo} xml)
string(REGEX MATCHALL "<category>[^<]*</category>" categories "${xml}")
list(TRANSFORM categories REPLACE "</?category>" "")
if(NOT categories STREQUAL entry)
    message(FATAL_ERROR "metainfo categories \"${categories}\" are not the menu entry's \"${entry}\"")
endif()
