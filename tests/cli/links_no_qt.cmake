# Fails when the given program needs a Qt library at run time.
# cmake -DPROGRAM=<path> -P links_no_qt.cmake
execute_process(COMMAND readelf -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "readelf cannot read ${PROGRAM}")
endif()
string(REGEX MATCHALL "\\[libQt[^]]*\\]" qt "${dynamic}")
if(qt)
  message(FATAL_ERROR "${PROGRAM} links ${qt}")
endif()
string(REGEX MATCHALL "\\[[^]]*\\]" needed "${dynamic}")
message(STATUS "${PROGRAM} needs ${needed}")
