# SPDX-License-Identifier: MIT
# mailvane-gen: the build operation run from the command line.
add_executable(mailvane-gen ${CMAKE_CURRENT_LIST_DIR}/MailvaneGen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GenOptions.h ${CMAKE_CURRENT_LIST_DIR}/GenOptions.cpp)
target_link_libraries(mailvane-gen PRIVATE mailvane_generator mailvane_livecheck)
