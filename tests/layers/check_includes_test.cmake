# cmake -DCHECK=check_includes.cmake -DSCRATCH=folder -P check_includes_test.cmake
# Runs the include check of a layer "play" over a scratch tree and fails unless it names
# exactly the includes of layers above, in both forms.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/game/play ${SCRATCH}/game/shell ${SCRATCH}/common)
file(WRITE ${SCRATCH}/game/play/walk.cpp [=[
#include "game/play/walk.h"
#include <game/shell/exits.h>
  #  include "game/shell/menu.h"
#include <sys/socket.h>
#include <vector>
#include "font8x8.h"
#include <common/json_string.h>
]=])
file(WRITE ${SCRATCH}/game/play/walk.h "#include \"game/levels/tile_map.h\"\n")

function(check files may out_result out_error)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DROOT=${SCRATCH} -DLAYER=play "-DFILES=${files}"
            "-DMAY_INCLUDE=${may}" -DSTAMP=${SCRATCH}/stamp -P ${CHECK}
    RESULT_VARIABLE result ERROR_VARIABLE error)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_error} "${error}" PARENT_SCOPE)
endfunction()

set(failures "")
check("${SCRATCH}/game/play/walk.cpp;${SCRATCH}/game/play/walk.h" "common/;game/play/"
      result error)
if(result EQUAL 0)
  string(APPEND failures "\n  upward includes passed")
endif()
foreach(named "walk.cpp: #include <game/shell/exits.h>" "walk.cpp:   #  include \"game/shell/menu.h\""
              "walk.h: #include \"game/levels/tile_map.h\"")
  string(FIND "${error}" "${named}" at)
  if(at EQUAL -1)
    string(APPEND failures "\n  not named: ${named}")
  endif()
endforeach()
foreach(free "sys/socket.h" "<vector>" "font8x8.h" "json_string.h" "walk.h\"")
  string(FIND "${error}" "${free}" at)
  if(NOT at EQUAL -1)
    string(APPEND failures "\n  named, though free: ${free}")
  endif()
endforeach()

check("${SCRATCH}/game/play/walk.cpp;${SCRATCH}/game/play/walk.h"
      "common/;game/levels/;game/play/;game/shell/" result error)
if(NOT result EQUAL 0)
  string(APPEND failures "\n  allowed includes failed: ${error}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
if(failures)
  message(FATAL_ERROR "The include check is wrong:${failures}")
endif()
