# Cross-compiling for 32-bit Windows with Debian's MinGW-w64 (the posix
# thread model of g++-mingw-w64-i686-posix, which C++20's <thread> and
# <mutex> need):
#
#     cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
#
# The result is one PE32 GUI executable for i686 that needs no DLL but the
# system's own: libstdc++, libgcc and winpthread are linked in statically.
# The tests' build and Wine: cmake/WindowsTests.cmake.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(TUMBALO_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${TUMBALO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TUMBALO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TUMBALO_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${TUMBALO_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TUMBALO_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come only from the target's own tree; programs that
# run during the build (cmake, python) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TUMBALO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config, too, looks only at the target's libraries.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${TUMBALO_MINGW_TRIPLET}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Every executable, the tests too, carries its run-time libraries inside.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# A release is optimised at -O2, not CMake's -O3: at -O3 GCC 12 warns of an
# overlapping memcpy inside std::string's assignment that cannot happen (GCC
# bug 105329), and warnings are errors.  Its executable carries no symbols.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of a release build")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of a release build")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
