# Running the cross-built tests under Wine. Included by the top-level
# CMakeLists.txt for a Windows cross build, before any test target exists,
# so every test program gets the wrapper as its emulator.
#
# Each build tree has its own Wine prefix. The canary is built first: the
# wrapper runs it before every program and fails when it does not print its
# line, so a Wine that can't run this architecture fails the tests instead
# of passing them.
find_program(MAILVANE_WINE wine REQUIRED)
find_program(MAILVANE_WINESERVER wineserver REQUIRED)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(MAILVANE_WINE_BITS 64)
else()
    set(MAILVANE_WINE_BITS 32)
endif()
set(MAILVANE_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(MAILVANE_WINE_CANARY ${CMAKE_BINARY_DIR}/wine/wine-canary.exe)

add_executable(wine_canary ${CMAKE_CURRENT_LIST_DIR}/WineCanary.c)
set_target_properties(wine_canary PROPERTIES OUTPUT_NAME wine-canary RUNTIME_OUTPUT_DIRECTORY
                                                                     ${CMAKE_BINARY_DIR}/wine)

set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh --prefix ${MAILVANE_WINE_PREFIX} --canary
    ${MAILVANE_WINE_CANARY} --bits ${MAILVANE_WINE_BITS})

# The last test: ends the prefix's wineserver (and with it every Wine
# process still running in that prefix).
add_test(NAME wine.end-wineserver COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${MAILVANE_WINE_PREFIX}
                                          ${MAILVANE_WINESERVER} -k)
set_tests_properties(wine.end-wineserver PROPERTIES FIXTURES_CLEANUP wine_prefix)

# Every test program needs the canary before Google Test's discovery runs
# it through the wrapper.
function(mailvane_wine_test_targets)
    foreach(target ${ARGN})
        add_dependencies(${target} wine_canary)
    endforeach()
endfunction()
