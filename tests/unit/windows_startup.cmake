# The Windows build's start-up: the command line WinMain receives, from the process's whole
# command line (the function is plain text handling, so it is tested here on Linux).
add_executable(command_line_test
    ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp
    ${CMAKE_SOURCE_DIR}/platform/windows/command_line.cpp)
target_include_directories(command_line_test PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(command_line_test PRIVATE GTest::gtest_main)
gtest_discover_tests(command_line_test)
