# SPDX-License-Identifier: MIT
# mailvane_write_if_changed(FILE TEXT): writes a generated file only when
# its text changed (through a sibling and a rename), so a build after an
# unchanged regeneration recompiles nothing.
function(mailvane_write_if_changed path text)
    set(current "")
    if(EXISTS "${path}")
        file(READ "${path}" current)
    endif()
    if(NOT current STREQUAL text)
        file(WRITE "${path}.tmp" "${text}")
        file(RENAME "${path}.tmp" "${path}")
    endif()
endfunction()
