# Fails when the given program needs, at its start, a library whose name
# matches one of the patterns in FORBIDDEN (a CMake list of regular expressions).
# cmake -DPROGRAM=<path> -DFORBIDDEN=<patterns> -P links_none_of.cmake
execute_process(COMMAND readelf -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "readelf cannot read ${PROGRAM}")
endif()
string(REGEX MATCHALL "\\[[^]]*\\]" needed "${dynamic}")
foreach(pattern IN LISTS FORBIDDEN)
  string(REGEX MATCHALL "\\[${pattern}[^]]*\\]" found "${dynamic}")
  if(found)
    message(FATAL_ERROR "${PROGRAM} links ${found}")
  endif()
endforeach()
message(STATUS "${PROGRAM} needs ${needed}")
