# The Debian package, made by CPack: `cpack -G DEB` in a build folder (the
# script scripts/package does it all, with Debian's hardening flags, and runs
# lintian on the result).
#
# The package is tumbalo_<version>_<arch>.deb with what `cmake --install`
# puts under /usr, the program in /usr/games as Debian wants it of the games
# section (scripts/package configures CMAKE_INSTALL_BINDIR=games), plus what Debian asks of every package and what lintian
# checks: /usr/share/doc/tumbalo/copyright and a Debian-format changelog.gz,
# compressed without a time stamp.  The maintainer is the maker's line with
# the maker's e-mail address; the dependencies are read off the stripped
# binary by dpkg-shlibdeps.  CPack strips the program; PackageStrip.cmake
# then takes off what dh_strip would.

# "Name <address>", the name quoted as a mail header would quote it when it
# holds characters that would otherwise end it or split it.
if(TUMBALO_MAKER MATCHES "[][<>()\",;:@\\\\]")
    string(REPLACE "\\" "\\\\" quoted "${TUMBALO_MAKER}")
    string(REPLACE "\"" "\\\"" quoted "${quoted}")
    set(TUMBALO_MAINTAINER "\"${quoted}\" <${TUMBALO_MAKER_EMAIL}>")
else()
    set(TUMBALO_MAINTAINER "${TUMBALO_MAKER} <${TUMBALO_MAKER_EMAIL}>")
endif()

# The release date in the changelog's form, "Sat, 28 Dec 2002 00:00:00 +0000";
# the weekday by Sakamoto's method.
if(NOT TUMBALO_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "TUMBALO_RELEASE_DATE must be YYYY-MM-DD, not \"${TUMBALO_RELEASE_DATE}\"")
endif()
math(EXPR year "${CMAKE_MATCH_1}")
math(EXPR month "1${CMAKE_MATCH_2} - 100")
math(EXPR day "1${CMAKE_MATCH_3} - 100")
set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
math(EXPR index "${month} - 1")
list(GET offsets ${index} offset)
set(y ${year})
if(month LESS 3)
    math(EXPR y "${y} - 1")
endif()
math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
set(weekdays Sun Mon Tue Wed Thu Fri Sat)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET weekdays ${weekday} weekday)
list(GET months ${index} monthName)
set(TUMBALO_RELEASE_DATE_RFC2822 "${weekday}, ${day} ${monthName} ${year} 00:00:00 +0000")
set(TUMBALO_RELEASE_YEAR ${year})

# The documents: configured, the changelog compressed as Debian wants it
# (best compression, no name or time stamp in the header).
include(GNUInstallDirs)
set(docs ${PROJECT_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${docs}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${docs}/changelog @ONLY)
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${docs}/gz/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${docs}/changelog ${docs}/gz/changelog
    COMMAND ${GZIP} -9nf ${docs}/gz/changelog
    DEPENDS ${docs}/changelog
    COMMENT "Compressing the changelog")
add_custom_target(tumbalo_docs ALL DEPENDS ${docs}/gz/changelog.gz)
install(FILES ${docs}/copyright ${docs}/gz/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The settings may hold quotes and semicolons: CPackConfig.cmake takes them
# as they are.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tumbalo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${TUMBALO_MAKER}")
set(CPACK_PACKAGE_CONTACT "${TUMBALO_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${TUMBALO_MAKER_WEB}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${TUMBALO_SUMMARY}")
list(JOIN TUMBALO_DESCRIPTION "\n\n" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TUMBALO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TUMBALO_MAKER_WEB}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded with dlopen (Xft on the first text, XFixes with the first cursor),
# so dpkg-shlibdeps does not see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libxft2, libxfixes3")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# Only the binary package; no source archive.
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_TUMBALO_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageStrip.cmake)
include(CPack)
