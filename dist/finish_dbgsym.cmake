# SPDX-License-Identifier: MIT
# Run by cpack after it wrote the packages: the -dbgsym package as Debian's tools make it.
# CPack lists absolute staging paths in its md5sums and gives it no documentation folder;
# here the sums are made relative, the symbols not executable, and its doc folder a link to
# the package's, which it depends on.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "-dbgsym_.*\\.ddeb$")
    continue()
  endif()
  set(tree "${CPACK_TOPLEVEL_DIRECTORY}/dbgsym-tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb -R "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE symbols "${tree}/usr/lib/debug/*.debug")
  file(CHMOD ${symbols} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(MAKE_DIRECTORY "${tree}/usr/share/doc")
  file(CREATE_LINK "@CPACK_PACKAGE_NAME@" "${tree}/usr/share/doc/@CPACK_PACKAGE_NAME@-dbgsym"
       SYMBOLIC)
  execute_process(
    COMMAND sh -c "find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum > DEBIAN/md5sums"
    WORKING_DIRECTORY "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND dpkg-deb --root-owner-group -Zxz -b "${tree}" "${package}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
