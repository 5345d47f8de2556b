# SPDX-License-Identifier: MIT
# Turns the PHP fragments of the handler script (generator/php/*.php) into
# a C++ header of line tables, one table per file, so that the script is
# written from files that the tests run directly with php-cli.
#
# In a CMakeLists.txt:
#   include(EmbedPhpFragments)
#   mailvane_embed_php_fragments(TARGET FRAGMENT...)
# gives TARGET the header <generated/PhpFragments.h>: for message.php the
# table mailvane::php_fragments::kMessage, for robot-token.php
# kRobotToken, and so on.
#
# Each table holds the file's lines without its opening "<?php" and its
# head comment (up to the first empty line); the fragments are ASCII.
#
# Run as a script: cmake -DOUTPUT=FILE -DFRAGMENTS=A.php|B.php -P this file.

if(CMAKE_SCRIPT_MODE_FILE)
    string(REPLACE "|" ";" fragments "${FRAGMENTS}")
    set(out "// Generated from the PHP fragments by EmbedPhpFragments.cmake; do not edit.\n")
    string(APPEND out "#pragma once\n\nnamespace mailvane::php_fragments {\n")
    foreach(fragment IN LISTS fragments)
        get_filename_component(stem "${fragment}" NAME_WE)
        # robot-token.php gives kRobotToken: each part after a '-' capitalised.
        string(REPLACE "-" ";" parts "${stem}")
        set(name "")
        foreach(part IN LISTS parts)
            string(SUBSTRING "${part}" 0 1 first)
            string(TOUPPER "${first}" first)
            string(SUBSTRING "${part}" 1 -1 rest)
            string(APPEND name "${first}${rest}")
        endforeach()
        file(READ "${fragment}" text)
        if(NOT text MATCHES "^<\\?php\n")
            message(FATAL_ERROR "${fragment} does not start with a line \"<?php\"")
        endif()
        string(FIND "${text}" "\n\n" head)
        if(head LESS 0)
            message(FATAL_ERROR "${fragment} has no empty line after its head comment")
        endif()
        math(EXPR head "${head} + 2")
        string(SUBSTRING "${text}" ${head} -1 text)
        string(REGEX REPLACE "\n+$" "" text "${text}")
        string(REGEX MATCH "[^\t\n -~]" stray "${text}")
        if(NOT stray STREQUAL "")
            message(FATAL_ERROR "${fragment} holds a character outside printable ASCII")
        endif()
        string(REPLACE "\\" "\\\\" text "${text}")
        string(REPLACE "\"" "\\\"" text "${text}")
        string(REPLACE "\t" "\\t" text "${text}")
        # No "??" pairs, which older compilers still read as trigraphs.
        string(REPLACE "?" "\\?" text "${text}")
        string(REPLACE "\n" "\",\n    \"" text "${text}")
        string(APPEND out "\ninline constexpr const char* const k${name}[] = {\n    \"${text}\",\n};\n")
    endforeach()
    string(APPEND out "\n} // namespace mailvane::php_fragments\n")
    include(${CMAKE_CURRENT_LIST_DIR}/WriteIfChanged.cmake)
    mailvane_write_if_changed("${OUTPUT}" "${out}")
    return()
endif()

set(MAILVANE_EMBED_PHP_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(mailvane_embed_php_fragments target)
    set(header ${CMAKE_CURRENT_BINARY_DIR}/generated/PhpFragments.h)
    string(REPLACE ";" "|" joined "${ARGN}")
    add_custom_command(
        OUTPUT ${header}
        COMMAND ${CMAKE_COMMAND} -DOUTPUT=${header} "-DFRAGMENTS=${joined}"
                -P ${MAILVANE_EMBED_PHP_SCRIPT}
        DEPENDS ${ARGN} ${MAILVANE_EMBED_PHP_SCRIPT}
        COMMENT "Embedding the handler script's PHP fragments"
        VERBATIM)
    target_sources(${target} PRIVATE ${header})
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
