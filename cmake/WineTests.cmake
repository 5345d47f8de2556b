# SPDX-License-Identifier: MIT
# Running the cross-built tests under Wine. Included by the top-level
# CMakeLists.txt for a Windows cross build, before any test target exists,
# so every test program gets the wrapper as its emulator.
#
# Each build tree has its own Wine prefix. The canary is built first: the
# wrapper runs it before every program and fails when it does not print its
# line, so a Wine that can't run this architecture fails the tests instead
# of passing them.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(MAILVANE_WINE_BITS 64)
    set(MAILVANE_WINE_LOADER_NAME wine64)
else()
    set(MAILVANE_WINE_BITS 32)
    set(MAILVANE_WINE_LOADER_NAME wine)
endif()
# The loader for this architecture itself: Debian's `wine` script picks
# the 32-bit loader whenever it is installed, even where it can't run.
find_program(MAILVANE_WINE_LOADER ${MAILVANE_WINE_LOADER_NAME} PATHS /usr/lib/wine
             NO_DEFAULT_PATH)
find_program(MAILVANE_WINE_LOADER ${MAILVANE_WINE_LOADER_NAME} REQUIRED)
# The 64-bit server serves both kinds of program; Debian's `wineserver`
# script would make it quit the moment its last program ends.
find_program(MAILVANE_WINESERVER wineserver64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(MAILVANE_WINESERVER wineserver REQUIRED)

set(MAILVANE_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(MAILVANE_WINE_CANARY ${CMAKE_BINARY_DIR}/wine/wine-canary.exe)
set(MAILVANE_WINE_RUN
    ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh --wine ${MAILVANE_WINE_LOADER} --server
    ${MAILVANE_WINESERVER} --prefix
    ${MAILVANE_WINE_PREFIX} --canary ${MAILVANE_WINE_CANARY} --bits ${MAILVANE_WINE_BITS})

add_executable(wine_canary ${CMAKE_CURRENT_LIST_DIR}/WineCanary.c)
set_target_properties(wine_canary PROPERTIES OUTPUT_NAME wine-canary RUNTIME_OUTPUT_DIRECTORY
                                                                     ${CMAKE_BINARY_DIR}/wine)

# Whether Wine for this architecture starts on this machine at all. Where
# it doesn't, the test programs are not run (their discovery would fail the
# build); each one is registered as a skipped test that says why.
execute_process(COMMAND ${MAILVANE_WINE_LOADER} --version RESULT_VARIABLE wine_status
                OUTPUT_QUIET ERROR_QUIET)
if(wine_status EQUAL 0)
    set(MAILVANE_WINE_CAN_RUN ON)
else()
    set(MAILVANE_WINE_CAN_RUN OFF)
    message(STATUS "Wine can't run ${MAILVANE_WINE_BITS}-bit programs here "
                   "(${MAILVANE_WINE_LOADER}): its tests will be reported as skipped")
endif()

set(CMAKE_CROSSCOMPILING_EMULATOR ${MAILVANE_WINE_RUN})

# The prefix is made at build time, before Google Test's discovery runs the
# first test program: making it takes longer than a discovery may.
if(MAILVANE_WINE_CAN_RUN)
    add_custom_command(OUTPUT ${MAILVANE_WINE_PREFIX}/system.reg
                       COMMAND ${MAILVANE_WINE_RUN} --check DEPENDS wine_canary
                       COMMENT "Making the Wine prefix and running the canary" VERBATIM)
    add_custom_target(wine_prefix_ready DEPENDS ${MAILVANE_WINE_PREFIX}/system.reg)
else()
    add_custom_target(wine_prefix_ready DEPENDS wine_canary)
endif()

# The first test: the canary must print its line, which proves that a
# program of this architecture really runs here.
add_test(NAME wine.canary COMMAND ${MAILVANE_WINE_RUN} --check)
set_tests_properties(wine.canary PROPERTIES SKIP_RETURN_CODE 77 FIXTURES_SETUP wine_prefix
                                            PASS_REGULAR_EXPRESSION "canary, ${MAILVANE_WINE_BITS}-bit")

# The last test: ends the prefix's wineserver, and with it every Wine
# process still running in that prefix.
add_test(NAME wine.end-wineserver
         COMMAND sh -c "WINEPREFIX='${MAILVANE_WINE_PREFIX}' '${MAILVANE_WINESERVER}' -k; exit 0")
set_tests_properties(wine.end-wineserver PROPERTIES FIXTURES_CLEANUP wine_prefix)

# Registers the Google tests of a test program, or, where Wine can't run
# it here, one skipped test that says why.
function(mailvane_discover_tests target)
    cmake_parse_arguments(ARG "" "" "PROPERTIES" ${ARGN})
    if(MAILVANE_WINE_CAN_RUN)
        gtest_discover_tests(${target} ${ARG_UNPARSED_ARGUMENTS} PROPERTIES ${ARG_PROPERTIES}
                             FIXTURES_REQUIRED wine_prefix)
    else()
        add_test(NAME ${target}.not-run COMMAND ${MAILVANE_WINE_RUN} --skipped
                                                $<TARGET_FILE:${target}>)
        set_tests_properties(${target}.not-run PROPERTIES SKIP_RETURN_CODE 77)
    endif()
endfunction()
