# SPDX-License-Identifier: MIT
# The hardening Debian builds its packages with (dpkg-buildflags, every hardening feature on):
# stack protector, _FORTIFY_SOURCE, format checks, RELRO and BIND_NOW, and -g for the -dbgsym
# package. For optimised builds only: _FORTIFY_SOURCE needs optimisation, and the sanitizer and
# fuzz builds bring checks of their own; the page is no native program.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
set(zb_optimised FALSE)
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  set(zb_optimised TRUE)
endif()
if(DPKG_BUILDFLAGS AND zb_optimised AND NOT ZB_SANITIZE AND NOT ZB_FUZZ AND NOT EMSCRIPTEN)
  set(zb_default_buildflags ON)
else()
  set(zb_default_buildflags OFF)
endif()
option(ZB_DEBIAN_BUILDFLAGS "Build with dpkg-buildflags' hardening" ${zb_default_buildflags})
if(ZB_DEBIAN_BUILDFLAGS)
  if(NOT DPKG_BUILDFLAGS)
    message(FATAL_ERROR "ZB_DEBIAN_BUILDFLAGS needs dpkg-buildflags (dpkg-dev)")
  endif()
  # From the source folder, so that its path is mapped to "." in the debug information.
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${DPKG_BUILDFLAGS} --get ${kind}
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE zb_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(zb_${kind} UNIX_COMMAND "${zb_${kind}}")
  endforeach()
  # dpkg's CFLAGS are its CXXFLAGS; the few C sources take the same.
  add_compile_options(${zb_CPPFLAGS} ${zb_CXXFLAGS})
  add_link_options(${zb_LDFLAGS})
endif()
