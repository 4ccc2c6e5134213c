# The tests of a Windows build: GoogleTest built for the target from
# Debian's sources (the googletest package), and Wine to run what the build
# makes.
#
# Each test program runs through ${PROJECT_BINARY_DIR}/wine/run, which gives
# Wine the build's own prefix, ${PROJECT_BINARY_DIR}/wine/prefix, and no
# display: the unit tests draw on the headless backend.  The prefix must be
# warm and its wineserver running before CTest starts (scripts/build-windows
# --test does both), or Wine's service processes, started by the first test,
# keep that test's output pipe open and CTest waits for ever.  The tests are
# listed when CTest runs, not when they are built, so that building needs no
# Wine at all.
include_guard(GLOBAL)

set(TUMBALO_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest's sources, built for the target (Debian: the googletest package)")
if(NOT EXISTS ${TUMBALO_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest sources in ${TUMBALO_GOOGLETEST_SOURCE}: install the googletest package")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${TUMBALO_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

find_program(TUMBALO_WINE wine)
if(NOT TUMBALO_WINE)
    message(FATAL_ERROR "The Windows tests run under Wine: install wine and wine32:i386 (scripts/build-windows --test does)")
endif()
# Python reads GoogleTest's report of a run that Wine's exit crashed
# (cmake/wine-run.in).
find_program(TUMBALO_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(TUMBALO_WINEPREFIX ${PROJECT_BINARY_DIR}/wine/prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${PROJECT_BINARY_DIR}/wine/run
    @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine/run)
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
