# cmake -DROOT=project -DLAYER=name "-DFILES=a.cpp;b.h" "-DMAY_INCLUDE=common/;game/game.h"
#       -DSTAMP=file -P check_includes.cmake
# Fails, naming the file and the include, when one of FILES includes a file of the project that
# no prefix of MAY_INCLUDE names. Both forms count, "..." and <...>; an include is the
# project's when its first folder is a folder of ROOT, so <sys/socket.h> and headers without a
# folder (generated ones) are free.
set(wrong "")
foreach(file ${FILES})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*/")
  foreach(line ${lines})
    string(REGEX REPLACE "^[^\"<]*[\"<]([^\">]*)[\">].*$" "\\1" included "${line}")
    string(REGEX REPLACE "/.*$" "" top "${included}")
    if(NOT IS_DIRECTORY ${ROOT}/${top})
      continue()
    endif()
    set(ok FALSE)
    foreach(prefix ${MAY_INCLUDE})
      string(FIND "${included}" "${prefix}" at)
      if(at EQUAL 0)
        set(ok TRUE)
        break()
      endif()
    endforeach()
    if(NOT ok)
      file(RELATIVE_PATH name ${ROOT} ${file})
      string(APPEND wrong "\n  ${name}: ${line}")
    endif()
  endforeach()
endforeach()
if(wrong)
  list(JOIN MAY_INCLUDE ", " may)
  message(FATAL_ERROR "Wrong include in ${LAYER}:${wrong}\n"
    "${LAYER} may include only ${may}: a layer sees only itself and the layers below it.")
endif()
file(TOUCH ${STAMP})
