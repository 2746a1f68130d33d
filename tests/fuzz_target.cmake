# Fuzz targets: each links the real library targets. In the fuzz preset
# (clang, CORVELLE_FUZZ) it is a libFuzzer binary whose test is a bounded run
# from the checked-in seeds; in every other build the same target runs each
# seed once through a small driver, so the seeds stay a regression test (under
# the sanitizers in the asan preset).
#
# corvelle_fuzz_target(<test name> <binary name> RUNS <n> MAX_LEN <n>
#                      SEEDS <dir> SOURCES <files...> LIBS <targets...>)
function(corvelle_fuzz_target test binary)
  cmake_parse_arguments(FUZZ "" "RUNS;MAX_LEN;SEEDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${binary} ${FUZZ_SOURCES})
  target_link_libraries(${binary} PRIVATE ${FUZZ_LIBS})
  if(CORVELLE_FUZZ)
    target_link_options(${binary} PRIVATE -fsanitize=fuzzer)
    # New inputs go to the build tree; the checked-in seeds are only read.
    set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${binary}_corpus)
    file(MAKE_DIRECTORY ${corpus})
    add_test(NAME ${test}
             COMMAND ${binary} -runs=${FUZZ_RUNS} -max_len=${FUZZ_MAX_LEN} -print_final_stats=1
                     -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/ ${corpus} ${FUZZ_SEEDS})
  else()
    target_sources(${binary} PRIVATE ${PROJECT_SOURCE_DIR}/tests/fuzz_replay.cpp)
    add_test(NAME ${test} COMMAND ${binary} ${FUZZ_SEEDS})
  endif()
  set_tests_properties(${test} PROPERTIES LABELS fuzz)
endfunction()
