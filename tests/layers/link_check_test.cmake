# cmake -DLAYERS=layers.cmake -DFIXTURE=folder -DSCRATCH=folder -DCXX=compiler -P ...
# Builds the fixture's two layers: the upper one links alone, the lower one, which calls the
# upper one, must not.
file(REMOVE_RECURSE ${SCRATCH})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${FIXTURE} -B ${SCRATCH} -DZB_LAYERS=${LAYERS}
          -DCMAKE_CXX_COMPILER=${CXX}
  RESULT_VARIABLE configured OUTPUT_VARIABLE out ERROR_VARIABLE out)
set(failures "")
if(NOT configured EQUAL 0)
  string(APPEND failures "\n  the fixture does not configure: ${out}")
else()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${SCRATCH} --target upper_linked
                  RESULT_VARIABLE upper OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT upper EQUAL 0)
    string(APPEND failures "\n  the upper layer does not link: ${out}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${SCRATCH} --target lower_linked
                  RESULT_VARIABLE lower OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(lower EQUAL 0)
    string(APPEND failures "\n  the lower layer links, though it calls the upper one")
  elseif(NOT out MATCHES "upper_value")
    string(APPEND failures "\n  the lower layer fails, but not for upper_value: ${out}")
  endif()
endif()
file(REMOVE_RECURSE ${SCRATCH})
if(failures)
  message(FATAL_ERROR "The layer link check is wrong:${failures}")
endif()
