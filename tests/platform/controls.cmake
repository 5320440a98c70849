# Tests of the system controls (buttons, statics, message boxes), the tab control and the tray
# model: real windows on the headless display over the simulated system, driven through
# w32test::ProgramRun, with the program's compiled resources for the icon statics.
if(NOT TARGET w32_testing)
    return()  # the test driver is not in the tree yet
endif()
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB controls_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/controls*_test.cpp)
add_executable(controls_tests ${controls_test_sources})
target_include_directories(controls_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/linux ${CMAKE_SOURCE_DIR}/res)
target_link_libraries(controls_tests PRIVATE w32_testing pelltrix_resources w32 GTest::gtest_main)
gtest_discover_tests(controls_tests DISCOVERY_TIMEOUT 60
                     PROPERTIES ENVIRONMENT "W32_TEST_ARTIFACTS=${CMAKE_BINARY_DIR}/artifacts")
