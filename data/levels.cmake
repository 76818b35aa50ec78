# levels.zb: every source of data/levels/ in file-name order, checked and compiled.
file(GLOB ZB_LEVEL_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/levels/*.lvl)
list(SORT ZB_LEVEL_SOURCES)
add_custom_command(
  OUTPUT ${ZB_RUN_DIR}/levels.zb
  COMMAND zb_levels compile ${ZB_RUN_DIR}/levels.zb ${ZB_LEVEL_SOURCES}
  DEPENDS zb_levels ${ZB_LEVEL_SOURCES}
  COMMENT "Checking and compiling the levels"
  VERBATIM)
add_custom_target(levels_zb ALL DEPENDS ${ZB_RUN_DIR}/levels.zb)
