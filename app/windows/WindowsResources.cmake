# SPDX-License-Identifier: MIT
# The Windows resources of a program with a window: the icon (made from the
# SVG at build time) and the version information, compiled into one .rc.
set(MAILVANE_ICON_SVG ${PROJECT_SOURCE_DIR}/data/icons/org.mailvane.Mailvane.svg)
# Cached, so that programs in other folders (the test probe) find it too.
set(MAILVANE_ICON_FILE ${CMAKE_CURRENT_BINARY_DIR}/mailvane.ico CACHE INTERNAL
    "The Windows icon made from the SVG")

find_program(MAILVANE_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(MAILVANE_ICOTOOL icotool REQUIRED)

# Sizes Windows picks from: the small ones for title bars and lists, 256
# (stored as PNG) for Explorer's large views.
set(icon_pngs)
set(icon_commands)
foreach(size 16 24 32 48 64 256)
    set(png ${CMAKE_CURRENT_BINARY_DIR}/icon/${size}.png)
    list(APPEND icon_pngs ${png})
    list(APPEND icon_commands COMMAND ${MAILVANE_RSVG_CONVERT} -w ${size} -h ${size}
         -o ${png} ${MAILVANE_ICON_SVG})
endforeach()
list(POP_BACK icon_pngs large_png)
add_custom_command(
    OUTPUT ${MAILVANE_ICON_FILE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icon
    ${icon_commands}
    COMMAND ${MAILVANE_ICOTOOL} -c -o ${MAILVANE_ICON_FILE} ${icon_pngs} --raw=${large_png}
    DEPENDS ${MAILVANE_ICON_SVG}
    COMMENT "Making the Windows icon from the SVG"
    VERBATIM)
add_custom_target(mailvane_icon DEPENDS ${MAILVANE_ICON_FILE})

function(mailvane_windows_resources target description)
    set(MAILVANE_FILE_NAME ${target})
    set(MAILVANE_FILE_DESCRIPTION ${description})
    configure_file(${PROJECT_SOURCE_DIR}/app/windows/mailvane.rc.in
                   ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}.rc PROPERTIES
        OBJECT_DEPENDS ${MAILVANE_ICON_FILE})
    add_dependencies(${target} mailvane_icon)
endfunction()
