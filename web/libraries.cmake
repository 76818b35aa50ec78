# What the native build finds with pkg-config, for the page: header-only TOML, SDL's headers for
# its key and button numbers (no SDL is linked), and the data and font of a native build, whose
# tools made them (ZB_HOST_BUILD, a configured and built native build folder).
set(ZB_HOST_BUILD ${PROJECT_SOURCE_DIR}/build CACHE PATH "A native build folder, built")
foreach(made run/zbla.pix run/pal.stp run/levels.zb run/zabrik.cmf game/generated/font8x8.h)
  if(NOT EXISTS ${ZB_HOST_BUILD}/${made})
    message(FATAL_ERROR "The page takes its data from a native build: ${ZB_HOST_BUILD}/${made} "
                        "is missing (build it first, or set -DZB_HOST_BUILD=FOLDER)")
  endif()
endforeach()

# Only these folders of the host's headers, never /usr/include itself: its C library is not
# the browser's.
set(host_include ${CMAKE_BINARY_DIR}/host-include)
file(GLOB sdl_arch_config /usr/include/*/SDL2/_real_SDL_config.h)
if(NOT EXISTS /usr/include/toml++/toml.h OR NOT EXISTS /usr/include/SDL2/SDL.h OR
   NOT sdl_arch_config)
  message(FATAL_ERROR "The page needs the headers of libtomlplusplus-dev and libsdl2-dev")
endif()
list(GET sdl_arch_config 0 sdl_arch_config)
get_filename_component(sdl_arch_dir ${sdl_arch_config} DIRECTORY)
file(MAKE_DIRECTORY ${host_include}/common ${host_include}/arch)
file(CREATE_LINK /usr/include/toml++ ${host_include}/common/toml++ SYMBOLIC)
file(CREATE_LINK /usr/include/SDL2 ${host_include}/common/SDL2 SYMBOLIC)
file(CREATE_LINK ${sdl_arch_dir} ${host_include}/arch/SDL2 SYMBOLIC)

add_library(PkgConfig::TOMLPP INTERFACE IMPORTED)
target_include_directories(PkgConfig::TOMLPP SYSTEM INTERFACE ${host_include}/common)
target_compile_definitions(PkgConfig::TOMLPP INTERFACE TOML_HEADER_ONLY=1)
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 SYSTEM INTERFACE ${host_include}/common/SDL2
                           ${host_include}/arch)
# The page writes PNG files through the browser and has no threads.
add_library(PkgConfig::PNG INTERFACE IMPORTED)
add_library(Threads::Threads INTERFACE IMPORTED)

# C++ exceptions carry every way out of the game; Asyncify lets its waits yield to the browser.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The layers' link check (scripts/layers.cmake) links each layer whole; wasm-ld knows how, the
# platform file does not say so.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>"
    "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
