# The picture and the palette, compiled from the readable sources in art/ and palette.gpl.
file(GLOB ZB_ART_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/art/*.art)
add_custom_command(
  OUTPUT ${ZB_RUN_DIR}/zbla.pix
  COMMAND zb_art picture ${CMAKE_CURRENT_SOURCE_DIR}/art ${ZB_RUN_DIR}/zbla.pix
  DEPENDS zb_art ${ZB_ART_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/art/legend.txt
  COMMENT "Compiling the picture zbla.pix"
  VERBATIM)
add_custom_command(
  OUTPUT ${ZB_RUN_DIR}/pal.stp
  COMMAND zb_art palette ${CMAKE_CURRENT_SOURCE_DIR}/palette.gpl ${ZB_RUN_DIR}/pal.stp
  DEPENDS zb_art ${CMAKE_CURRENT_SOURCE_DIR}/palette.gpl
  COMMENT "Compiling the palette pal.stp"
  VERBATIM)
add_custom_target(art_data ALL DEPENDS ${ZB_RUN_DIR}/zbla.pix ${ZB_RUN_DIR}/pal.stp)
