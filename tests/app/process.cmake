# The Process page through the platform over the simulated system and the headless display:
# the whole program on its Process tab, the page alone in a host window, the list-view row
# helpers on lists of the tests' own, and the heap sum. Each test runs in a process of its own.
file(GLOB process_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/process_*_test.cpp)
add_executable(process_app_tests ${process_test_sources})
target_include_directories(process_app_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/res ${CMAKE_SOURCE_DIR}/platform/linux)
target_link_libraries(process_app_tests PRIVATE pelltrix_program w32_testing pelltrix_resources w32 GTest::gtest_main)
gtest_discover_tests(process_app_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "W32_TEST_ARTIFACTS=${CMAKE_BINARY_DIR}/artifacts")
