# Tests of the Tool Help family: the /proc parsers on odd texts, snapshots and heap walks of
# real child processes on the live system, and the simulated process table with its injected
# failures.
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
include(GoogleTest)

set(toolhelp_layer_dir ${CMAKE_SOURCE_DIR}/platform/linux)
file(GLOB toolhelp_sources CONFIGURE_DEPENDS ${toolhelp_layer_dir}/toolhelp/*.cpp)
file(GLOB toolhelp_kernel_sources CONFIGURE_DEPENDS ${toolhelp_layer_dir}/kernel/*.cpp
     ${toolhelp_layer_dir}/system/*.cpp)
# The layer, with its internal headers for the parser tests.
add_library(toolhelp_test_layer INTERFACE)
target_include_directories(toolhelp_test_layer INTERFACE ${toolhelp_layer_dir})
target_link_libraries(toolhelp_test_layer INTERFACE w32)

# The child the tests list and walk. It is built without the sanitizers even in the sanitizer
# build: their allocator and shadow memory would blur the heap figures the tests measure.
add_executable(toolhelp_child ${CMAKE_CURRENT_LIST_DIR}/helpers/toolhelp_child.cpp ${toolhelp_sources}
               ${toolhelp_kernel_sources} ${toolhelp_layer_dir}/common/text.cpp)
target_include_directories(toolhelp_child PRIVATE ${toolhelp_layer_dir}/include ${toolhelp_layer_dir})
target_link_libraries(toolhelp_child PRIVATE Threads::Threads)
target_compile_options(toolhelp_child PRIVATE -fno-sanitize=all)
target_link_options(toolhelp_child PRIVATE -fno-sanitize=all)

# The live system and the parsers.
add_executable(toolhelp_tests
    ${CMAKE_CURRENT_LIST_DIR}/toolhelp_parse_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolhelp_process_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolhelp_heap_test.cpp)
target_link_libraries(toolhelp_tests PRIVATE toolhelp_test_layer GTest::gtest_main)
target_compile_definitions(toolhelp_tests PRIVATE TOOLHELP_CHILD_PATH="$<TARGET_FILE:toolhelp_child>")
add_dependencies(toolhelp_tests toolhelp_child)
gtest_discover_tests(toolhelp_tests DISCOVERY_TIMEOUT 60)

# The simulated system: its own process, since the choice is made once per process.
add_executable(toolhelp_simulated_tests ${CMAKE_CURRENT_LIST_DIR}/toolhelp_simulated_test.cpp)
target_link_libraries(toolhelp_simulated_tests PRIVATE toolhelp_test_layer GTest::gtest_main)
gtest_discover_tests(toolhelp_simulated_tests DISCOVERY_TIMEOUT 60)
