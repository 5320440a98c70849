# The Task page's arithmetic: its layout and the bookkeeping of its rows' slots and images,
# built from its own sources without the platform.
add_executable(task_arithmetic_test
    ${CMAKE_CURRENT_LIST_DIR}/task_math_test.cpp
    ${CMAKE_SOURCE_DIR}/pages/task/task_layout.cpp
    ${CMAKE_SOURCE_DIR}/pages/task/task_rows_math.cpp)
target_include_directories(task_arithmetic_test PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/res)
target_link_libraries(task_arithmetic_test PRIVATE GTest::gtest_main)
gtest_discover_tests(task_arithmetic_test)
