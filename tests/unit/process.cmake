# The Process page's arithmetic, texts and id sets, built from their own sources; the texts use
# the platform's wsprintfW and the id sets its local memory, as the program does.
add_executable(process_arithmetic_test
    ${CMAKE_CURRENT_LIST_DIR}/process_math_test.cpp
    ${CMAKE_SOURCE_DIR}/pages/process/process_layout.cpp
    ${CMAKE_SOURCE_DIR}/pages/process/process_text.cpp
    ${CMAKE_SOURCE_DIR}/pages/process/process_ids.cpp)
target_include_directories(process_arithmetic_test PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/res)
target_link_libraries(process_arithmetic_test PRIVATE w32 GTest::gtest_main)
gtest_discover_tests(process_arithmetic_test)
