# The game's music: data/music/zabrik.tune compiled into zabrik.cmf (FM) and zabrik.mid.
set(ZB_TUNE_SOURCE ${CMAKE_CURRENT_LIST_DIR}/music/zabrik.tune)
add_custom_command(
  OUTPUT ${ZB_RUN_DIR}/zabrik.cmf ${ZB_RUN_DIR}/zabrik.mid
  COMMAND compile_music ${ZB_TUNE_SOURCE} ${ZB_RUN_DIR}/zabrik.cmf ${ZB_RUN_DIR}/zabrik.mid
  DEPENDS compile_music ${ZB_TUNE_SOURCE}
  COMMENT "Compiling the game's music"
  VERBATIM)
add_custom_target(music_data ALL DEPENDS ${ZB_RUN_DIR}/zabrik.cmf ${ZB_RUN_DIR}/zabrik.mid)
