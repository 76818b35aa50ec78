# The page's FM chip: the emulators of the libadplug the native build links, compiled from
# Debian's source package of that same version (fetched at build time by fetch_adplug.cmake,
# into the build folder, once) and nothing else of it.
execute_process(COMMAND dpkg-query -W -f=\${Version} libadplug-dev
                OUTPUT_VARIABLE adplug_version RESULT_VARIABLE no_adplug)
if(no_adplug OR NOT adplug_version)
  message(FATAL_ERROR "The page's FM emulator is the native one: install libadplug-dev")
endif()
file(STRINGS /etc/os-release codename REGEX "^VERSION_CODENAME=")
string(REPLACE "VERSION_CODENAME=" "" codename "${codename}")

set(adplug_dir ${CMAKE_BINARY_DIR}/adplug)
set(adplug_src ${adplug_dir}/source/src)
set(emulator_sources ${adplug_src}/nukedopl.c ${adplug_src}/fmopl.c ${adplug_src}/emuopl.cpp)
add_custom_command(
  OUTPUT ${emulator_sources}
  COMMAND ${CMAKE_COMMAND} -DDEST=${adplug_dir} -DVERSION=${adplug_version} -DCODENAME=${codename}
          -P ${CMAKE_CURRENT_LIST_DIR}/fetch_adplug.cmake
  COMMENT "Fetching Debian's source of adplug ${adplug_version} (apt-get source)"
  VERBATIM)
# Included as <adplug/...>, as from the installed library.
file(MAKE_DIRECTORY ${adplug_dir}/include)
file(CREATE_LINK ${adplug_src} ${adplug_dir}/include/adplug SYMBOLIC)

add_library(zb_adplug_emulators STATIC ${emulator_sources})
target_include_directories(zb_adplug_emulators SYSTEM PUBLIC ${adplug_dir}/include)
# Its code, not ours: compiled as its package compiles it, warnings left to it.
target_compile_options(zb_adplug_emulators PRIVATE -w)
