# libFuzzer targets. The main build uses g++; libFuzzer needs clang, so each
# target is built by a clang++ command of its own, and its test (a bounded
# number of runs from checked-in seeds) is skipped where clang cannot build
# fuzzers.
set(corvelle_fuzz_flags -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined
    -fno-sanitize-recover=all)

find_program(CORVELLE_CLANGXX NAMES clang++ clang++-14)
set(corvelle_fuzz_usable FALSE)
if(CORVELLE_CLANGXX)
  # Can this clang link a fuzzer (its runtime is a separate package)?
  set(probe_dir ${CMAKE_BINARY_DIR}/fuzz_probe)
  file(MAKE_DIRECTORY ${probe_dir})
  file(WRITE ${probe_dir}/probe.cpp
       "#include <cstddef>\n#include <cstdint>\n"
       "extern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }\n")
  execute_process(COMMAND ${CORVELLE_CLANGXX} ${corvelle_fuzz_flags} probe.cpp -o probe
                  WORKING_DIRECTORY ${probe_dir} RESULT_VARIABLE probe_result
                  OUTPUT_QUIET ERROR_QUIET)
  if(probe_result EQUAL 0)
    set(corvelle_fuzz_usable TRUE)
  endif()
endif()

# corvelle_fuzz_target(<test name> <binary name> RUNS <n> MAX_LEN <n>
#                      SEEDS <dir> SOURCES <files...> DEPENDS <files...>
#                      [LIBS <linker arguments...>])
function(corvelle_fuzz_target test binary)
  cmake_parse_arguments(FUZZ "" "RUNS;MAX_LEN;SEEDS" "SOURCES;DEPENDS;LIBS" ${ARGN})
  if(NOT corvelle_fuzz_usable)
    add_test(NAME ${test}
             COMMAND sh -c "echo 'clang++ with libFuzzer is not available: fuzz run skipped'; exit 77")
    set_tests_properties(${test} PROPERTIES SKIP_RETURN_CODE 77)
    return()
  endif()
  set(fuzzer ${CMAKE_CURRENT_BINARY_DIR}/${binary})
  add_custom_command(
    OUTPUT ${fuzzer}
    COMMAND ${CORVELLE_CLANGXX} ${corvelle_fuzz_flags} -I${PROJECT_SOURCE_DIR} ${FUZZ_SOURCES} ${FUZZ_LIBS} -o ${fuzzer}
    DEPENDS ${FUZZ_SOURCES} ${FUZZ_DEPENDS}
    COMMENT "Building ${binary} with clang"
    VERBATIM)
  add_custom_target(${binary}_build ALL DEPENDS ${fuzzer})
  # New inputs go to the build tree; the checked-in seeds are only read.
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${binary}_corpus)
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME ${test}
           COMMAND ${fuzzer} -runs=${FUZZ_RUNS} -max_len=${FUZZ_MAX_LEN} -print_final_stats=1
                   -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/ ${corpus} ${FUZZ_SEEDS})
endfunction()
