# The program's pure arithmetic: the sampler, the layouts, the CPU text figures and the load
# graph's geometry, built from their own sources without the platform.
add_executable(program_arithmetic_test
    ${CMAKE_CURRENT_LIST_DIR}/sampler_math_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/layout_math_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cpu_text_math_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graph_geometry_test.cpp
    ${CMAKE_SOURCE_DIR}/sampler/load_math.cpp
    ${CMAKE_SOURCE_DIR}/app/main_placement.cpp
    ${CMAKE_SOURCE_DIR}/pages/cpu/cpu_layout.cpp
    ${CMAKE_SOURCE_DIR}/pages/cpu/cpu_text.cpp
    ${CMAKE_SOURCE_DIR}/pages/cpu/graph_geometry.cpp)
target_include_directories(program_arithmetic_test PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/res)
target_link_libraries(program_arithmetic_test PRIVATE GTest::gtest_main)
gtest_discover_tests(program_arithmetic_test)
