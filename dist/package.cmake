# The Debian package: `cpack -G DEB` in the build folder writes zabrik_VERSION_ARCH.deb.
set(ZB_MAINTAINER "Zabrik developers <zabrik@example.org>" CACHE STRING
    "Maintainer of the Debian package")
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
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zabrik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZB_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ZB_HOMEPAGE}")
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
include(CPack)
