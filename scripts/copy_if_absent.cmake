# cmake -DFROM=file -DTO=file -P copy_if_absent.cmake: the player's edited copy is never
# replaced by the default.
if(NOT EXISTS "${TO}")
  configure_file("${FROM}" "${TO}" COPYONLY)
endif()
