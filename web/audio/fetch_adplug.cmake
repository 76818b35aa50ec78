# cmake -DDEST=FOLDER -DVERSION=DEBIAN_VERSION -DCODENAME=SUITE -P fetch_adplug.cmake
# Fetches Debian's source package of adplug at the version the native build links, with apt's
# own checks of signatures and checksums, into DEST: apt's lists, cache and configuration are
# DEST's own, so nothing of the system changes. Kept once fetched.
cmake_minimum_required(VERSION 3.20)
set(source ${DEST}/source)
if(EXISTS ${source}/src/nukedopl.c)
  return()
endif()
find_program(APT_GET apt-get REQUIRED)
find_program(DPKG_SOURCE dpkg-source)
if(NOT DPKG_SOURCE)
  message(FATAL_ERROR "apt-get source needs dpkg-source: install dpkg-dev (scripts/deps.sh web)")
endif()

set(apt ${DEST}/apt)
file(REMOVE_RECURSE ${DEST}/unpack)
file(MAKE_DIRECTORY ${apt}/parts ${apt}/preferences ${apt}/lists/partial
     ${apt}/cache/archives/partial ${DEST}/unpack)
set(keyring /usr/share/keyrings/debian-archive-keyring.gpg)
file(WRITE ${apt}/sources.list
     "deb-src [signed-by=${keyring}] http://deb.debian.org/debian ${CODENAME} main\n"
     "deb-src [signed-by=${keyring}] http://deb.debian.org/debian ${CODENAME}-updates main\n"
     "deb-src [signed-by=${keyring}] http://deb.debian.org/debian-security ${CODENAME}-security main\n")
set(own_apt -o Dir::Etc::SourceList=${apt}/sources.list -o Dir::Etc::SourceParts=${apt}/parts
    -o Dir::Etc::PreferencesParts=${apt}/preferences -o Dir::State::Lists=${apt}/lists
    -o Dir::Cache=${apt}/cache)
foreach(step "update" "source;adplug=${VERSION}")
  execute_process(COMMAND ${APT_GET} -q ${own_apt} ${step}
                  WORKING_DIRECTORY ${DEST}/unpack RESULT_VARIABLE failed
                  OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(failed)
    message(FATAL_ERROR "apt-get ${step} of adplug's source failed:\n${said}")
  endif()
endforeach()
file(GLOB unpacked LIST_DIRECTORIES true ${DEST}/unpack/adplug-*)
list(FILTER unpacked EXCLUDE REGEX "\\.(dsc|xz|gz|bz2)$")
if(NOT unpacked OR NOT EXISTS ${unpacked}/src/nukedopl.c)
  message(FATAL_ERROR "apt-get source adplug=${VERSION} unpacked no src/nukedopl.c")
endif()
file(RENAME ${unpacked} ${source})
file(REMOVE_RECURSE ${DEST}/unpack)
