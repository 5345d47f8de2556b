# SPDX-License-Identifier: MIT
# `windows_zip`: the zip of the Windows programs with the Qt DLLs and
# plugins they load (MakeZip.cmake works out which), the licence and a
# short README. Built by default, so the zip test always has it.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(zip_arch win64)
else()
    set(zip_arch win32)
endif()
set(MAILVANE_WINDOWS_ZIP ${CMAKE_BINARY_DIR}/mailvane-${PROJECT_VERSION}-${zip_arch}.zip
    CACHE INTERNAL "The Windows zip the build writes")

get_target_property(qt_core_location Qt6::Core IMPORTED_LOCATION_RELEASE)
if(NOT qt_core_location)
    get_target_property(qt_core_location Qt6::Core IMPORTED_LOCATION)
endif()
get_filename_component(qt_prefix ${qt_core_location} DIRECTORY)
get_filename_component(qt_prefix ${qt_prefix} DIRECTORY)

set(zip_extras ${CMAKE_CURRENT_SOURCE_DIR}/windows/README.txt ${PROJECT_SOURCE_DIR}/LICENSE)
# The windows platform for the desktop, offscreen for starting without one
# (the zip's own test), and the native widget style.
set(zip_plugins platforms/qwindows.dll platforms/qoffscreen.dll styles/qwindowsvistastyle.dll)

add_custom_command(
    OUTPUT ${MAILVANE_WINDOWS_ZIP}
    COMMAND ${CMAKE_COMMAND}
            "-DPROGRAMS=$<TARGET_FILE:mailvane>;$<TARGET_FILE:mailvane-gen>;$<TARGET_FILE:mailvane-brand>"
            -DQT_DIR=${qt_prefix} -DOBJDUMP=${CMAKE_OBJDUMP} -DSTRIP=${CMAKE_STRIP}
            "-DPLUGINS=${zip_plugins}"
            "-DEXTRA=${zip_extras}" -DZIP=${MAILVANE_WINDOWS_ZIP}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/MakeZip.cmake
    DEPENDS mailvane mailvane-gen mailvane-brand ${zip_extras}
            ${CMAKE_CURRENT_SOURCE_DIR}/windows/MakeZip.cmake
    COMMENT "Writing the Windows zip"
    VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${MAILVANE_WINDOWS_ZIP})
