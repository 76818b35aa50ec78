# zb_layer(TARGET FILES file... MAY_INCLUDE prefix...) makes TARGET a layer that sees only
# what lies below it, and the build stops where it does not:
# - before TARGET compiles, check_includes.cmake fails on an include of a project file that no
#   prefix of MAY_INCLUDE names (FILES: every source and header of the layer);
# - TARGET, when a static library, is linked whole into a program of its own, TARGET_linked,
#   against nothing but its own link libraries: the layers below it. A symbol that only a
#   layer above defines (a bare declaration instead of an include) fails that link, where the
#   final program would have found it.
set(ZB_CHECK_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake)
set(ZB_LINK_CHECK_MAIN ${CMAKE_CURRENT_LIST_DIR}/layer_linked.cpp)

function(zb_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FILES;MAY_INCLUDE")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_FILES OR NOT arg_MAY_INCLUDE)
    message(FATAL_ERROR "zb_layer(${target} FILES ... MAY_INCLUDE ...): ${arg_UNPARSED_ARGUMENTS}")
  endif()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_includes.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DLAYER=${target}
            "-DFILES=${arg_FILES}" "-DMAY_INCLUDE=${arg_MAY_INCLUDE}" -DSTAMP=${stamp}
            -P ${ZB_CHECK_INCLUDES}
    DEPENDS ${arg_FILES} ${ZB_CHECK_INCLUDES}
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  add_custom_target(${target}_includes ALL DEPENDS ${stamp})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  add_dependencies(${target} ${target}_includes)
  if(type STREQUAL "STATIC_LIBRARY")
    add_executable(${target}_linked ${ZB_LINK_CHECK_MAIN})
    target_link_libraries(${target}_linked PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
  endif()
endfunction()
