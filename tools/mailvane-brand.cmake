# SPDX-License-Identifier: MIT
# mailvane-brand: writes and shows the branding a delivered executable carries.
add_executable(mailvane-brand ${CMAKE_CURRENT_LIST_DIR}/MailvaneBrand.cpp)
target_link_libraries(mailvane-brand PRIVATE mailvane_brandedexe)
