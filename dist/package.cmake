# SPDX-License-Identifier: MIT
# The Debian package: `cpack -G DEB` in the build folder writes zabrik_VERSION-1_ARCH.deb and
# its debug symbols, zabrik-dbgsym_VERSION-1_ARCH.ddeb.
# The maintainer is whoever builds it, as Debian's tools take it: DEBFULLNAME and DEBEMAIL,
# else the checkout's git identity, else the author of its last commit.
set(zb_maintainer "")
if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(zb_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} config user.name
                  OUTPUT_VARIABLE zb_name OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} config user.email
                  OUTPUT_VARIABLE zb_email OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(zb_name AND zb_email)
    set(zb_maintainer "${zb_name} <${zb_email}>")
  else()
    execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 "--format=%an <%ae>"
                    OUTPUT_VARIABLE zb_maintainer OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endif()
set(ZB_PACKAGE_MAINTAINER "${zb_maintainer}" CACHE STRING
    "Maintainer of the Debian package: NAME <EMAIL> (default: DEBFULLNAME and DEBEMAIL)")
set(ZB_DEBIAN_REVISION 1 CACHE STRING "Debian revision of the package's version")
execute_process(COMMAND date -R -u -d "${ZB_RELEASE_DATE}" OUTPUT_VARIABLE ZB_CHANGELOG_DATE
                OUTPUT_STRIP_TRAILING_WHITESPACE)

# Debian asks for the changelog compressed, with no time stamp in the archive.
configure_file(debian/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz
  COMMAND ${GZIP} -9nc ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog >
          ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog)
add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz)
# A package with a Debian revision is not native: its changelog is changelog.Debian.
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME changelog.Debian.gz)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zabrik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZB_DEBIAN_REVISION})
if(ZB_PACKAGE_MAINTAINER)
  set(CPACK_PACKAGE_CONTACT "${ZB_PACKAGE_MAINTAINER}")
endif()  # else cpack stops, asking for one
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Not stripped at install: CPack splits the debug symbols into the -dbgsym package and strips.
set(CPACK_STRIP_FILES FALSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(ZB_HOME_PAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ZB_HOME_PAGE}")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The maintainer scripts call it; MIDI music needs a General MIDI sound font, FM music none.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "init-system-helpers (>= 1.61)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "timgm6mb-soundfont | sf2-soundfont-gm")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "platform game from the DOS era")
# CPack indents the lines and marks the empty one as Debian asks.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Zabrik is a small platform game of 320 x 200 pixels in 256 colours, steered
from the keyboard: collect every boot in a level to open its exit, then walk
into the exit, past patrollers, deadly cells and pushers.

The game plays its music with the command-line player music through sbsim, a
per-user sound driver with an emulated FM chip and a software synthesizer,
which systemd starts for each user when the game first asks for it.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_SOURCE_DIR}/debian/postinst ${CMAKE_CURRENT_SOURCE_DIR}/debian/prerm
    ${CMAKE_CURRENT_SOURCE_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# A package without its man pages is not made: the step stops instead.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/check_package.cmake.in
               ${CMAKE_CURRENT_BINARY_DIR}/check_package.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_BINARY_DIR}/check_package.cmake)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/finish_dbgsym.cmake
               ${CMAKE_CURRENT_BINARY_DIR}/finish_dbgsym.cmake @ONLY)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_BINARY_DIR}/finish_dbgsym.cmake)
include(CPack)
