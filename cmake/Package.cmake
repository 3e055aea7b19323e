# The Debian package, made by CPack's DEB generator from the install rules. Configure with
# -DRAGY_DEBIAN_LAYOUT=ON and run `cpack -G DEB` (scripts/release.sh does both): the program
# then goes to /usr/games, the manual page is compressed, and the copyright file and the
# changelog go to /usr/share/doc/ragyinta.
option(RAGY_DEBIAN_LAYOUT "Install as a Debian package lays a game out" OFF)
# What the release is configured with (scripts/release.sh passes them on from its settings);
# an address is named only where one is given, never one made up.
set(RAGY_HOMEPAGE_URL "" CACHE STRING
    "Where the game is published, ending in /, or empty for none: the package's Homepage and the \
metainfo's, whose screenshot is screenshot.png there")
set(RAGY_PACKAGE_MAINTAINER "" CACHE STRING
    "The package's Maintainer field and changelog signature, as Name <address>")
if(NOT RAGY_HOMEPAGE_URL STREQUAL "" AND NOT RAGY_HOMEPAGE_URL MATCHES "^https?://[^\"'<>& ]+/$")
  message(FATAL_ERROR "RAGY_HOMEPAGE_URL \"${RAGY_HOMEPAGE_URL}\" is not an http(s) address ending in /")
endif()
# The software centres' name of the game, and of its metainfo file.
set(RAGY_APPSTREAM_ID io.github.ragyinta)
if(RAGY_DEBIAN_LAYOUT)
  set(CMAKE_INSTALL_BINDIR games)
endif()

# A release build (SOURCE_DATE_EPOCH set, as scripts/release.sh sets it) writes no build
# folder into the program, so that two builds of one commit are the same byte for byte.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
                      -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/News.cmake)
ragy_read_news(${PROJECT_SOURCE_DIR}/NEWS.md "${RAGY_PACKAGE_MAINTAINER}")

# Only the Debian layout makes a package: one made from the /usr/local layout would lack the
# copyright file and put a game in /usr/bin.
if(NOT RAGY_DEBIAN_LAYOUT)
  return()
endif()
if(NOT RAGY_PACKAGE_MAINTAINER MATCHES "^[^<>@;\"\\]*[^<>@;\"\\ ] <[^<>@; ]+@[^<>@; ]+>$")
  message(FATAL_ERROR "A Debian package needs RAGY_PACKAGE_MAINTAINER as \"Name <address>\", not "
                      "\"${RAGY_PACKAGE_MAINTAINER}\" (scripts/release.sh takes it from RAGY_MAINTAINER "
                      "or the commit's author)")
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ragyinta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${RAGY_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Hungarian lamp puzzle from the DOS days")
set(CPACK_PACKAGE_DESCRIPTION
    "Ragyinta, make it shine, is a lamp puzzle with a 13 by 7 board. Space on
a lamp switches it and the up to eight lamps around it; a board is won
when enough lamps are lit. From the fourth of the six boards on, the
program itself flips a random lamp now and then. Fewer switchings are
better, and the nine best results are kept in a table under the players'
names. All texts are in Hungarian.
.
The game runs in a window that shows the old 320x200 screen at 4:3 with
sharp pixels, and also headless from a script of keys, writing snapshots
of the screen.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
if(NOT RAGY_HOMEPAGE_URL STREQUAL "")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${RAGY_HOMEPAGE_URL}")
endif()
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# xz, as Debian's own packages are compressed.
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The debug symbols go into a package of their own, ragyinta-dbgsym, under
# /usr/lib/debug/.build-id as Debian's -dbgsym packages carry them; CPack strips the program
# and links it to them. So the program is installed unstripped, built with -g.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_STRIP_FILES OFF)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
