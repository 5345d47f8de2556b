# SPDX-License-Identifier: MIT
# Builds the fuzz targets in a second tree of this source (clang, libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) as part of the normal build,
# and runs each one for a short while as a CTest test. Without clang or its
# fuzzer runtime the tests report skipped, with the reason.
set(MAILVANE_FUZZ_SECONDS 20 CACHE STRING "How long each fuzz test runs")
set(MAILVANE_FUZZ_TARGETS trailer blocks jpeg)
set(MAILVANE_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)

find_program(MAILVANE_FUZZ_CC NAMES clang clang-14)
find_program(MAILVANE_FUZZ_CXX NAMES clang++ clang++-14)

set(MAILVANE_FUZZ_SKIP_REASON "")
if(NOT MAILVANE_FUZZ_CC OR NOT MAILVANE_FUZZ_CXX)
    set(MAILVANE_FUZZ_SKIP_REASON "clang/clang++ not found (Debian package clang)")
else()
    # One link of a tiny target tells whether the fuzzer and sanitizer
    # runtimes are there (Debian package libclang-rt-14-dev).
    set(probe_dir ${CMAKE_BINARY_DIR}/fuzz-probe)
    file(MAKE_DIRECTORY ${probe_dir})
    file(WRITE ${probe_dir}/probe.cpp
         "#include <cstddef>\n#include <cstdint>\n"
         "extern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) "
         "{ return 0; }\n")
    execute_process(
        COMMAND ${MAILVANE_FUZZ_CXX} -fsanitize=fuzzer,address,undefined ${probe_dir}/probe.cpp
                -o ${probe_dir}/probe
        RESULT_VARIABLE probe_result OUTPUT_VARIABLE probe_output ERROR_VARIABLE probe_output)
    if(NOT probe_result EQUAL 0)
        string(REGEX REPLACE "\n.*" "" probe_first_line "${probe_output}")
        set(MAILVANE_FUZZ_SKIP_REASON
            "${MAILVANE_FUZZ_CXX} can't link a libFuzzer target with address and undefined "
            "sanitizers (exit ${probe_result}; fuzzer runtime: Debian package "
            "libclang-rt-14-dev) ${probe_first_line}")
    endif()
endif()

if(MAILVANE_FUZZ_SKIP_REASON STREQUAL "")
    include(ExternalProject)
    ExternalProject_Add(mailvane_fuzzers
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${MAILVANE_FUZZ_DIR}
        CMAKE_ARGS -DCMAKE_C_COMPILER=${MAILVANE_FUZZ_CC}
                   -DCMAKE_CXX_COMPILER=${MAILVANE_FUZZ_CXX}
                   -DCMAKE_BUILD_TYPE=RelWithDebInfo
                   -DMAILVANE_FUZZ_ONLY=ON
                   -DMAILVANE_WERROR=${MAILVANE_WERROR}
        BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> -j 2
        BUILD_ALWAYS ON
        INSTALL_COMMAND ""
        TEST_COMMAND "")
else()
    message(STATUS "Fuzz tests will be skipped: ${MAILVANE_FUZZ_SKIP_REASON}")
endif()

foreach(target ${MAILVANE_FUZZ_TARGETS})
    add_test(NAME fuzz_${target}
             COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/run-fuzzer.sh
                     ${MAILVANE_FUZZ_DIR}/tests/fuzz/fuzz_${target}
                     ${CMAKE_CURRENT_LIST_DIR}/corpus/${target}
                     ${MAILVANE_FUZZ_SECONDS}
                     ${CMAKE_BINARY_DIR}/fuzz-artifacts/${target}
                     "${MAILVANE_FUZZ_SKIP_REASON}")
    math(EXPR fuzz_timeout "${MAILVANE_FUZZ_SECONDS} * 3 + 60")
    set_tests_properties(fuzz_${target} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${fuzz_timeout}
                                                   LABELS fuzz)
endforeach()
