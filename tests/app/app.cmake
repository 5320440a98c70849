# The program itself through the platform, over the simulated system and the headless display:
# each test starts WinMain on a UI thread of its own, in a process of its own.
file(GLOB app_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/app_*_test.cpp)
add_executable(app_tests ${app_test_sources})
target_include_directories(app_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/res ${CMAKE_SOURCE_DIR}/platform/linux)
target_link_libraries(app_tests PRIVATE pelltrix_program w32_testing pelltrix_resources w32 GTest::gtest_main)
# A program that hangs (say, in its shutdown's wait on the scripted clock) fails its test after
# a minute instead of holding the suite up.
gtest_discover_tests(app_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 60
                     ENVIRONMENT "W32_TEST_ARTIFACTS=${CMAKE_BINARY_DIR}/artifacts")

# The built executable run for real on the headless display, three sampling ticks long.
add_executable(app_live_tests ${CMAKE_CURRENT_LIST_DIR}/live_run_test.cpp)
target_compile_definitions(app_live_tests PRIVATE PELLTRIX_EXECUTABLE="$<TARGET_FILE:pelltrix>")
add_dependencies(app_live_tests pelltrix)
target_link_libraries(app_live_tests PRIVATE GTest::gtest_main)
# Alone, so that other tests' load does not starve the idle-class thread it measures.
gtest_discover_tests(app_live_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 90 RUN_SERIAL TRUE)
