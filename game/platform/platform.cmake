# The 8 x 8 text glyphs, converted at build time from the Debian console font.
set(ZB_CONSOLE_FONT /usr/share/consolefonts/Lat15-VGA8.psf.gz CACHE FILEPATH "8 x 8 PSF1 console font")
set(ZB_GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)
if(EMSCRIPTEN)
  # The page's build has no host compiler: the native build converted the font.
  set(ZB_GENERATED_DIR ${ZB_HOST_BUILD}/game/generated)
else()
  find_package(ZLIB REQUIRED)
  add_executable(psf_to_header ${PROJECT_SOURCE_DIR}/tools/font/psf_to_header.cpp)
  target_link_libraries(psf_to_header PRIVATE ZLIB::ZLIB)
  file(MAKE_DIRECTORY ${ZB_GENERATED_DIR})
  add_custom_command(
    OUTPUT ${ZB_GENERATED_DIR}/font8x8.h
    COMMAND psf_to_header ${ZB_CONSOLE_FONT} ${ZB_GENERATED_DIR}/font8x8.h
    DEPENDS psf_to_header ${ZB_CONSOLE_FONT}
    COMMENT "Converting the console font to font8x8.h")
endif()
add_custom_target(zb_font_header DEPENDS ${ZB_GENERATED_DIR}/font8x8.h)
add_dependencies(zb_game_platform zb_font_header)

set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/platform/options.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS ZB_VERSION="${PROJECT_VERSION}")
target_include_directories(zb_game_platform PUBLIC ${ZB_GENERATED_DIR})
