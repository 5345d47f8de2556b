# SPDX-License-Identifier: MIT
# Turns the public suffix list (Debian's publicsuffix package) into a C++
# header of the top-level domains, the last label of every rule, so that
# the program carries the list and needs no file on the owner's machine.
#
# In a CMakeLists.txt:
#   include(EmbedTopLevelDomains)
#   mailvane_embed_top_level_domains(TARGET)
# gives TARGET the header <generated/TopLevelDomains.h> with
# mailvane::kTopLevelDomains, the labels in UTF-8 and lower case, sorted.
#
# Run as a script: cmake -DOUTPUT=FILE -DLIST=public_suffix_list.dat -P this file.

if(CMAKE_SCRIPT_MODE_FILE)
    file(STRINGS "${LIST}" lines ENCODING UTF-8)
    set(labels "")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        if(line STREQUAL "" OR line MATCHES "^//")
            continue()
        endif()
        # A rule is read up to its first white space; "*." and "!" mark
        # wildcards and exceptions, whose last label is a TLD all the same.
        string(REGEX REPLACE "[ \t].*$" "" line "${line}")
        string(REGEX REPLACE "^.*\\." "" label "${line}")
        string(REGEX REPLACE "^[!*]" "" label "${label}")
        string(TOLOWER "${label}" label)
        if(NOT label STREQUAL "")
            list(APPEND labels "${label}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES labels)
    list(SORT labels)
    list(LENGTH labels count)
    if(count LESS 1000)
        message(FATAL_ERROR "${LIST} gave only ${count} top-level domains")
    endif()
    set(out "// Generated from ${LIST} by EmbedTopLevelDomains.cmake; do not edit.\n")
    string(APPEND out "#pragma once\n\nnamespace mailvane {\n\n")
    string(APPEND out "inline constexpr const char* const kTopLevelDomains[] = {\n")
    foreach(label IN LISTS labels)
        string(APPEND out "    \"${label}\",\n")
    endforeach()
    string(APPEND out "};\n\n} // namespace mailvane\n")
    include(${CMAKE_CURRENT_LIST_DIR}/WriteIfChanged.cmake)
    mailvane_write_if_changed("${OUTPUT}" "${out}")
    return()
endif()

set(MAILVANE_EMBED_TLD_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(mailvane_embed_top_level_domains target)
    find_file(MAILVANE_PUBLIC_SUFFIX_LIST public_suffix_list.dat
              PATHS /usr/share/publicsuffix NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(NOT MAILVANE_PUBLIC_SUFFIX_LIST)
        message(FATAL_ERROR "The public suffix list is missing: install Debian's publicsuffix "
                            "package (scripts/install-deps.sh build)")
    endif()
    set(header ${CMAKE_CURRENT_BINARY_DIR}/generated/TopLevelDomains.h)
    add_custom_command(
        OUTPUT ${header}
        COMMAND ${CMAKE_COMMAND} -DOUTPUT=${header} -DLIST=${MAILVANE_PUBLIC_SUFFIX_LIST}
                -P ${MAILVANE_EMBED_TLD_SCRIPT}
        DEPENDS ${MAILVANE_PUBLIC_SUFFIX_LIST} ${MAILVANE_EMBED_TLD_SCRIPT}
        COMMENT "Embedding the top-level domains of the public suffix list"
        VERBATIM)
    target_sources(${target} PRIVATE ${header})
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
