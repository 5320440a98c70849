# The Task page through the program, over the simulated system's windows and the headless
# display: each test starts WinMain (or hosts the page alone) in a process of its own.
file(GLOB task_app_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/task_*_test.cpp)
add_executable(task_app_tests ${task_app_test_sources})
target_include_directories(task_app_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/res ${CMAKE_SOURCE_DIR}/platform/linux)
target_link_libraries(task_app_tests PRIVATE pelltrix_program w32_testing pelltrix_resources w32 GTest::gtest_main)
gtest_discover_tests(task_app_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "W32_TEST_ARTIFACTS=${CMAKE_BINARY_DIR}/artifacts")
