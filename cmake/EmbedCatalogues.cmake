# SPDX-License-Identifier: MIT
# Compiles the form's gettext catalogues (generator/texts/LANG.po) with
# msgfmt --check, which fails the build on a broken catalogue or on a
# translation whose python-brace-format placeholders differ from the
# English, and turns the compiled catalogues into a C++ header of byte
# tables read by generator/Catalogue.cpp.
#
# In a CMakeLists.txt:
#   include(EmbedCatalogues)
#   mailvane_embed_catalogues(TARGET SOURCE_PO CATALOGUE_PO...)
# gives TARGET the header <generated/Catalogues.h>: kCatalogues, each
# language's code (the file's stem) with its compiled bytes, the source
# language first, and kKeyOrder, the keys (msgctxt) in the order the
# source catalogue lists them.
#
# Run as a script: cmake -DOUTPUT=FILE -DSOURCE=en.po -DCODES=a|b
#   -DCOMPILED=a.mo|b.mo -P this file.

if(CMAKE_SCRIPT_MODE_FILE)
    string(REPLACE "|" ";" codes "${CODES}")
    string(REPLACE "|" ";" compiled "${COMPILED}")
    set(out "// Generated from the catalogues by EmbedCatalogues.cmake; do not edit.\n")
    string(APPEND out "#pragma once\n\n#include <cstddef>\n\nnamespace mailvane::catalogues {\n")
    set(index 0)
    set(list "")
    foreach(code IN LISTS codes)
        list(GET compiled ${index} file)
        file(READ "${file}" hex HEX)
        string(LENGTH "${hex}" digits)
        math(EXPR size "${digits} / 2")
        string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
        # Sixteen bytes a line keeps the header readable in a diff.
        string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
        string(MAKE_C_IDENTIFIER "${code}" name)
        string(APPEND out "\ninline constexpr unsigned char k_${name}[] = {\n    ${bytes}\n};\n")
        string(APPEND list "    {\"${code}\", k_${name}, ${size}},\n")
        math(EXPR index "${index} + 1")
    endforeach()
    string(APPEND out "\nstruct Compiled {\n    const char* Code;\n    const unsigned char* Bytes;\n    std::size_t Size;\n};\n")
    string(APPEND out "\ninline constexpr Compiled kCatalogues[] = {\n${list}};\n")
    file(STRINGS "${SOURCE}" contexts REGEX "^msgctxt \"[a-z0-9_]+\"$")
    set(keys "")
    foreach(line IN LISTS contexts)
        string(REGEX REPLACE "^msgctxt (\"[a-z0-9_]+\")$" "\\1" key "${line}")
        string(APPEND keys "    ${key},\n")
    endforeach()
    string(APPEND out "\ninline constexpr const char* const kKeyOrder[] = {\n${keys}};\n")
    string(APPEND out "\n} // namespace mailvane::catalogues\n")
    set(current "")
    if(EXISTS "${OUTPUT}")
        file(READ "${OUTPUT}" current)
    endif()
    if(NOT current STREQUAL out)
        file(WRITE "${OUTPUT}.tmp" "${out}")
        file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
    endif()
    return()
endif()

set(MAILVANE_EMBED_CATALOGUES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
find_program(MAILVANE_MSGFMT msgfmt REQUIRED)

function(mailvane_embed_catalogues target source)
    set(header ${CMAKE_CURRENT_BINARY_DIR}/generated/Catalogues.h)
    set(codes "")
    set(compiled "")
    foreach(po IN ITEMS ${source} ${ARGN})
        get_filename_component(code "${po}" NAME_WE)
        set(mo ${CMAKE_CURRENT_BINARY_DIR}/catalogues/${code}.mo)
        add_custom_command(
            OUTPUT ${mo}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/catalogues
            COMMAND ${MAILVANE_MSGFMT} --check -o ${mo} ${po}
            DEPENDS ${po}
            COMMENT "Checking and compiling the catalogue ${code}.po"
            VERBATIM)
        list(APPEND codes ${code})
        list(APPEND compiled ${mo})
    endforeach()
    string(REPLACE ";" "|" joined_codes "${codes}")
    string(REPLACE ";" "|" joined_compiled "${compiled}")
    add_custom_command(
        OUTPUT ${header}
        COMMAND ${CMAKE_COMMAND} -DOUTPUT=${header} -DSOURCE=${source} "-DCODES=${joined_codes}"
                "-DCOMPILED=${joined_compiled}" -P ${MAILVANE_EMBED_CATALOGUES_SCRIPT}
        DEPENDS ${compiled} ${source} ${MAILVANE_EMBED_CATALOGUES_SCRIPT}
        COMMENT "Embedding the form's catalogues"
        VERBATIM)
    target_sources(${target} PRIVATE ${header})
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
