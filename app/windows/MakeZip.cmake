# SPDX-License-Identifier: MIT
# Writes the Windows zip (cmake -P): the programs, the Qt DLLs and plugins
# they load, and nothing else, plus the licence and a short README, in one
# folder named after the zip.
#
#   cmake -DPROGRAMS=a.exe;b.exe -DQT_DIR=<Qt prefix> -DOBJDUMP=<objdump>
#         -DSTRIP=<strip> -DPLUGINS=platforms/qwindows.dll;...
#         -DEXTRA=README.txt;LICENSE -DZIP=<out.zip> -P MakeZip.cmake
cmake_minimum_required(VERSION 3.25)

foreach(var PROGRAMS QT_DIR OBJDUMP STRIP PLUGINS ZIP)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "MakeZip.cmake needs -D${var}=...")
    endif()
endforeach()

get_filename_component(zip_name ${ZIP} NAME_WLE)
get_filename_component(zip_dir ${ZIP} DIRECTORY)
set(stage ${zip_dir}/${zip_name}.stage)
set(top ${stage}/${zip_name})
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${top})

# The DLLs a module imports that Qt's bin folder holds, and theirs in turn;
# the system's DLLs are Windows' own and stay out.
set(qt_dlls)
function(collect_imports module)
    execute_process(COMMAND ${OBJDUMP} -p ${module} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "objdump could not read ${module}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" names "${dump}")
    foreach(entry ${names})
        string(REPLACE "DLL Name: " "" dll "${entry}")
        string(STRIP "${dll}" dll)
        if(EXISTS ${QT_DIR}/bin/${dll} AND NOT dll IN_LIST qt_dlls)
            list(APPEND qt_dlls ${dll})
            set(qt_dlls ${qt_dlls} PARENT_SCOPE)
            collect_imports(${QT_DIR}/bin/${dll})
            set(qt_dlls ${qt_dlls} PARENT_SCOPE)
        endif()
    endforeach()
endfunction()

foreach(program ${PROGRAMS})
    file(COPY ${program} DESTINATION ${top})
    collect_imports(${program})
endforeach()
foreach(plugin ${PLUGINS})
    get_filename_component(kind ${plugin} DIRECTORY)
    file(COPY ${QT_DIR}/plugins/${plugin} DESTINATION ${top}/${kind})
    collect_imports(${QT_DIR}/plugins/${plugin})
endforeach()
foreach(dll ${qt_dlls})
    file(COPY ${QT_DIR}/bin/${dll} DESTINATION ${top})
endforeach()
# Symbols and debug sections are for debugging Qt, not for running it:
# without them the DLLs are about a third of their size.
file(GLOB_RECURSE binaries ${top}/*.exe ${top}/*.dll)
foreach(binary ${binaries})
    execute_process(COMMAND ${STRIP} --strip-unneeded ${binary} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "could not strip ${binary}")
    endif()
endforeach()
foreach(extra ${EXTRA})
    file(COPY ${extra} DESTINATION ${top})
endforeach()

file(REMOVE ${ZIP})
file(GLOB_RECURSE contents RELATIVE ${stage} ${top}/*)
list(SORT contents)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${zip_name}
                WORKING_DIRECTORY ${stage} RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "could not write ${ZIP}")
endif()
file(REMOVE_RECURSE ${stage})
file(SIZE ${ZIP} size)
list(JOIN contents "\n  " listing)
message(STATUS "${ZIP}: ${size} bytes\n  ${listing}")
