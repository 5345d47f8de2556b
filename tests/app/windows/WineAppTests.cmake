# SPDX-License-Identifier: MIT
# The program's tests in the Windows build, run under Wine: the window
# tests (app_test.exe, offscreen, one CTest entry per function), the
# branding and the banner store through the probe branded by the Windows
# mailvane-brand.exe, a screenshot of the real mailvane.exe with Qt's
# windows platform plugin under Xvfb, the zip started in a fresh prefix,
# and the resources in the program's file.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

# The sources are listed in ../CMakeLists.txt (app_test_sources); the
# branding tests are left out, as the checks below run them from outside.
add_executable(app_test ${app_test_sources})
set_target_properties(app_test PROPERTIES AUTOMOC ON)
target_link_libraries(app_test PRIVATE mailvane_app mailvane_testsupport Qt6::Test)
target_compile_definitions(app_test PRIVATE
    MAILVANE_PATH="${MAILVANE_TEST_PATH_PREFIX}$<TARGET_FILE:mailvane>"
    MAILVANE_SOURCE_DIR="${MAILVANE_TEST_PATH_PREFIX}${PROJECT_SOURCE_DIR}"
    MAILVANE_GEN_PATH="${MAILVANE_TEST_PATH_PREFIX}$<TARGET_FILE:mailvane-gen>"
    MAILVANE_BRANDED_TESTS_APART=1)
add_dependencies(app_test mailvane mailvane-gen)

add_executable(brand_probe BrandProbe.cpp)
target_link_libraries(brand_probe PRIVATE mailvane_app)
mailvane_windows_resources(brand_probe "Mailvane start-up probe")

set(wine_scripts ${CMAKE_CURRENT_SOURCE_DIR}/windows)
set(wine_template ${CMAKE_BINARY_DIR}/wine/app-template-prefix)
set(wine_shared ${CMAKE_BINARY_DIR}/wine/app-prefix)
set(qt_bin $<TARGET_FILE_DIR:Qt6::Core>)
set(wine_env MAILVANE_WINE=${MAILVANE_WINE_LOADER} MAILVANE_WINESERVER=${MAILVANE_WINESERVER})

# One entry per test function, listed from the program under Wine when
# CTest runs.
set(discover_script ${CMAKE_CURRENT_BINARY_DIR}/app_test_discover.cmake)
set(runner ${CMAKE_COMMAND} -E env ${wine_env} sh ${wine_scripts}/wine_qtest.sh ${wine_shared} ${wine_template} ${qt_bin}
    $<TARGET_FILE:app_test>)
file(GENERATE OUTPUT ${discover_script} CONTENT "
set(runner \"${runner}\")
execute_process(COMMAND \${runner} --list
    OUTPUT_VARIABLE listing RESULT_VARIABLE listed TIMEOUT 120)
if(NOT listed EQUAL 0)
    add_test(app.wine.listing_failed \${runner} --list)
    set_tests_properties(app.wine.listing_failed PROPERTIES FIXTURES_REQUIRED app_wine_prefix)
    return()
endif()
string(REGEX MATCHALL \"[A-Za-z_][A-Za-z_0-9]*\\\\(\\\\)\" functions \"\${listing}\")
foreach(function IN LISTS functions)
    string(REPLACE \"()\" \"\" name \"\${function}\")
    add_test(app.wine.\${name} \${runner} \${name})
    set_tests_properties(app.wine.\${name} PROPERTIES
        TIMEOUT 120 SKIP_RETURN_CODE 77 FIXTURES_REQUIRED app_wine_prefix)
endforeach()
")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${discover_script})

# The shared prefix's wineserver outlives the test programs; this ends it
# once they are done.
add_test(NAME app.wine.end-wineserver
    COMMAND sh -c "[ ! -d \"$1\" ] || WINEPREFIX=\"$1\" \"$2\" -k; exit 0"
            end ${wine_shared} ${MAILVANE_WINESERVER})
set_tests_properties(app.wine.end-wineserver PROPERTIES FIXTURES_CLEANUP app_wine_prefix)

add_test(NAME app.wine.branded_program
    COMMAND ${CMAKE_COMMAND} -E env ${wine_env} sh ${wine_scripts}/wine_branded.sh $<TARGET_FILE:brand_probe>
            $<TARGET_FILE:mailvane-brand> ${PROJECT_SOURCE_DIR} ${qt_bin} ${wine_template})
add_test(NAME app.wine.banner_store
    COMMAND ${CMAKE_COMMAND} -E env ${wine_env} sh ${wine_scripts}/wine_banner_store.sh $<TARGET_FILE:brand_probe>
            $<TARGET_FILE:mailvane-brand> ${PROJECT_SOURCE_DIR} ${qt_bin} ${wine_template})
set_tests_properties(app.wine.branded_program app.wine.banner_store PROPERTIES
    TIMEOUT 300 SKIP_RETURN_CODE 77)

# The link, clicked in a branded probe with Qt's windows platform plugin
# under Xvfb, reaches the desktop's browser (a stand-in xdg-open).
add_test(NAME app.wine.link_opens_in_the_browser
    COMMAND ${CMAKE_COMMAND} -E env ${wine_env} sh ${wine_scripts}/wine_link.sh $<TARGET_FILE:brand_probe>
            $<TARGET_FILE:mailvane-brand> ${PROJECT_SOURCE_DIR} ${qt_bin} ${wine_template})
set_tests_properties(app.wine.link_opens_in_the_browser PROPERTIES
    TIMEOUT 180 SKIP_RETURN_CODE 77 RESOURCE_LOCK xvfb)

# The real program with Qt's windows platform plugin under Xvfb (Wine's X
# driver): its window appears and a screenshot is saved (docs/windows.png).
add_test(NAME app.wine.xvfb_screenshot
    COMMAND ${CMAKE_COMMAND} -E env ${wine_env} sh ${wine_scripts}/wine_screenshot.sh $<TARGET_FILE:mailvane> ${qt_bin}
            ${wine_template} ${CMAKE_CURRENT_BINARY_DIR}/screenshots)
set_tests_properties(app.wine.xvfb_screenshot PROPERTIES
    TIMEOUT 180 SKIP_RETURN_CODE 77 RESOURCE_LOCK xvfb)

# The zip, unpacked into a fresh prefix and started from there with
# nothing of the build tree on the path.
add_test(NAME app.wine.zip_starts_in_a_clean_prefix
    COMMAND ${CMAKE_COMMAND} -E env ${wine_env} sh ${wine_scripts}/wine_zip.sh ${MAILVANE_WINDOWS_ZIP} ${wine_template})
set_tests_properties(app.wine.zip_starts_in_a_clean_prefix PROPERTIES
    TIMEOUT 300 SKIP_RETURN_CODE 77)

# What Windows reads from the program's file: GUI subsystem, icon, version
# information and manifest.
add_test(NAME app.windows.resources
    COMMAND sh ${wine_scripts}/exe_resources.sh $<TARGET_FILE:mailvane> ${CMAKE_OBJDUMP} ${PROJECT_VERSION})
set_tests_properties(app.windows.resources PROPERTIES SKIP_RETURN_CODE 77)
