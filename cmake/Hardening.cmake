# SPDX-License-Identifier: MIT
# Debian's hardening flags for the Linux build, as dpkg-buildflags gives
# them with every hardening feature on: fortified C library calls, the
# stack protector, format checks, and RELRO with immediate binding. Only
# the hardening part is taken; the optimisation and debug flags stay the
# build type's. Left out where nothing is optimised (Debug), as the
# fortified calls need the optimiser.
find_program(MAILVANE_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT MAILVANE_DPKG_BUILDFLAGS)
    message(WARNING "dpkg-buildflags (Debian package dpkg-dev) is missing: "
                    "the programs are built without Debian's hardening flags")
    return()
endif()

set(mailvane_hardening_compile "")
set(mailvane_hardening_link "")
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${MAILVANE_DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    foreach(flag IN LISTS flags)
        # Not hardening: debug information, optimisation, the reproducible
        # file-name mapping of a package build, and the date-time warning.
        if(flag MATCHES "^-(g|O.*|ffile-prefix-map=.*|fdebug-prefix-map=.*|Wdate-time)$")
            continue()
        endif()
        if(kind STREQUAL "LDFLAGS")
            list(APPEND mailvane_hardening_link ${flag})
        else()
            list(APPEND mailvane_hardening_compile ${flag})
        endif()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES mailvane_hardening_compile)
message(STATUS "Hardening (dpkg-buildflags): ${mailvane_hardening_compile} ${mailvane_hardening_link}")
add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${mailvane_hardening_compile}>")
add_link_options("$<$<NOT:$<CONFIG:Debug>>:${mailvane_hardening_link}>")
