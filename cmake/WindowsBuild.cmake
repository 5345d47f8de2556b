# SPDX-License-Identifier: MIT
# The Windows cross build (mingw-w64): what differs from the Linux tree.
# Included by the top-level CMakeLists.txt before the libraries.
#
# Every program declares UTF-8 as its active code page in its manifest, so
# the C runtime's 8-bit strings (argv, file names in narrow calls) are the
# UTF-8 the program's own texts are in; platform/ converts them to UTF-16
# at each wide call. The same manifest makes the window program draw at
# each monitor's own scale (per-monitor DPI awareness, version 2), and
# every program runs as the user who starts it, whatever its file name.

set(MAILVANE_WITH_FUZZERS OFF CACHE BOOL "No fuzz targets in the Windows build" FORCE)

include(${CMAKE_CURRENT_LIST_DIR}/WineTests.cmake)

set(MAILVANE_MANIFEST_RC ${CMAKE_BINARY_DIR}/mailvane-manifest.rc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/mailvane-manifest.rc.in ${MAILVANE_MANIFEST_RC} @ONLY)

# Gives every program target under `dir` the manifest, and makes it wait
# for the Wine prefix and the canary, which Google Test's discovery needs
# when it runs the program through the wrapper. Called once at the end of the top-level
# CMakeLists.txt, when all targets exist.
function(mailvane_windows_programs dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        get_target_property(imported ${target} IMPORTED)
        if(type STREQUAL "EXECUTABLE" AND NOT imported)
            target_sources(${target} PRIVATE ${MAILVANE_MANIFEST_RC})
            if(NOT target STREQUAL "wine_canary")
                add_dependencies(${target} wine_prefix_ready)
            endif()
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        mailvane_windows_programs(${subdir})
    endforeach()
endfunction()
