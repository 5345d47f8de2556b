# SPDX-License-Identifier: MIT
# Fails when a program as built would read as branded: its last four bytes,
# taken as the trailer's little-endian length, name a record inside the
# file. An unstripped program ends in its symbol names, which can.
#   cmake -P CheckUnbranded.cmake -- PROGRAM...
set(programs)
set(seen_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
    if(seen_separator)
        list(APPEND programs "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${i} STREQUAL "--")
        set(seen_separator TRUE)
    endif()
endforeach()
if(NOT programs)
    message(FATAL_ERROR "no program given")
endif()
foreach(path IN LISTS programs)
    file(SIZE "${path}" size)
    math(EXPR offset "${size} - 4")
    file(READ "${path}" tail OFFSET ${offset} LIMIT 4 HEX)
    string(SUBSTRING "${tail}" 0 2 b0)
    string(SUBSTRING "${tail}" 2 2 b1)
    string(SUBSTRING "${tail}" 4 2 b2)
    string(SUBSTRING "${tail}" 6 2 b3)
    math(EXPR length "0x${b3}${b2}${b1}${b0}")
    if(length GREATER 4 AND NOT length GREATER size)
        message(FATAL_ERROR
                "${path} (${size} bytes) ends in bytes that read as a trailer of ${length} bytes")
    endif()
    message(STATUS "${path}: ${size} bytes, no trailer")
endforeach()
