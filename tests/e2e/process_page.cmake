# The Process page of the built pelltrix on Xvfb and the live system, in a process-id
# namespace of the test's own, driven from outside with xdotool.
add_executable(e2e_process_page_tests ${CMAKE_CURRENT_LIST_DIR}/process_page_test.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/program_support.cpp)
target_link_libraries(e2e_process_page_tests PRIVATE e2e_support GTest::gtest_main)
target_compile_definitions(e2e_process_page_tests PRIVATE PELLTRIX_EXECUTABLE="$<TARGET_FILE:pelltrix>")
add_dependencies(e2e_process_page_tests pelltrix)
gtest_discover_tests(e2e_process_page_tests DISCOVERY_TIMEOUT 60
                     PROPERTIES ENVIRONMENT "W32_TEST_ARTIFACTS=${CMAKE_BINARY_DIR}/artifacts" TIMEOUT 120)
