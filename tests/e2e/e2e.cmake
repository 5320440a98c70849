# End-to-end tests on a real X server: each test starts its own Xvfb (on a free display
# number, so tests run side by side) with openbox and tint2's system tray.
#  - e2e_layer_tests: the platform layer in this process against that server (its windows,
#    input, tray, and other programs' windows: xclock, xterm, raw X windows).
#  - e2e_program_tests: the built pelltrix executable, driven from outside with xdotool.
# Screenshots land in ${CMAKE_BINARY_DIR}/artifacts.
find_package(GTest REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(E2E_X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(E2E_PNG REQUIRED IMPORTED_TARGET libpng)
include(GoogleTest)

add_library(e2e_support STATIC ${CMAKE_CURRENT_LIST_DIR}/support/session.cpp ${CMAKE_CURRENT_LIST_DIR}/support/x_view.cpp)
target_include_directories(e2e_support PUBLIC ${CMAKE_CURRENT_LIST_DIR}/support)
target_link_libraries(e2e_support PUBLIC PkgConfig::E2E_X11 PkgConfig::E2E_PNG)
target_compile_definitions(e2e_support PRIVATE E2E_TINT2RC="${CMAKE_CURRENT_LIST_DIR}/tint2rc")

# The screenshot tool of scripts/demo.
add_executable(x11_screenshot ${CMAKE_CURRENT_LIST_DIR}/tools/x11_screenshot.cpp)
target_link_libraries(x11_screenshot PRIVATE e2e_support)

set(e2e_environment "W32_TEST_ARTIFACTS=${CMAKE_BINARY_DIR}/artifacts")

file(GLOB e2e_layer_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/layer_*.cpp)
add_executable(e2e_layer_tests ${e2e_layer_sources})
target_include_directories(e2e_layer_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/linux)
target_link_libraries(e2e_layer_tests PRIVATE e2e_support w32 GTest::gtest_main)
gtest_discover_tests(e2e_layer_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${e2e_environment}" TIMEOUT 120)

file(GLOB e2e_program_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/program_*.cpp)
if(e2e_program_sources)
    add_executable(e2e_program_tests ${e2e_program_sources})
    target_link_libraries(e2e_program_tests PRIVATE e2e_support GTest::gtest_main)
    target_compile_definitions(e2e_program_tests PRIVATE PELLTRIX_EXECUTABLE="$<TARGET_FILE:pelltrix>")
    add_dependencies(e2e_program_tests pelltrix)
    gtest_discover_tests(e2e_program_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${e2e_environment}" TIMEOUT 120)
endif()
