# Tests of the kernel family: real threads, real child processes and /proc, plus the scripted
# clock and figures of the simulated system.
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
include(GoogleTest)

# The layer, with its internal headers for the tests that look inside.
add_library(kernel_test_layer INTERFACE)
target_include_directories(kernel_test_layer INTERFACE ${CMAKE_SOURCE_DIR}/platform/linux)
target_link_libraries(kernel_test_layer INTERFACE w32)

# The child process that the named-mutex tests start.
add_executable(kernel_child ${CMAKE_CURRENT_LIST_DIR}/helpers/kernel_child.cpp)
target_link_libraries(kernel_child PRIVATE kernel_test_layer)

# The live system.
add_executable(kernel_tests
    ${CMAKE_CURRENT_LIST_DIR}/kernel_thread_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kernel_priority_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kernel_times_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kernel_wait_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kernel_process_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kernel_mutex_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kernel_memory_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kernel_crt_test.cpp)
target_link_libraries(kernel_tests PRIVATE kernel_test_layer GTest::gtest_main)
target_compile_definitions(kernel_tests PRIVATE KERNEL_CHILD_PATH="$<TARGET_FILE:kernel_child>")
add_dependencies(kernel_tests kernel_child)
gtest_discover_tests(kernel_tests DISCOVERY_TIMEOUT 60)

# The simulated system: its own process, since the choice is made once per process.
add_executable(kernel_simulated_tests ${CMAKE_CURRENT_LIST_DIR}/kernel_simulated_test.cpp)
target_link_libraries(kernel_simulated_tests PRIVATE kernel_test_layer GTest::gtest_main)
target_compile_definitions(kernel_simulated_tests PRIVATE KERNEL_CHILD_PATH="$<TARGET_FILE:kernel_child>")
add_dependencies(kernel_simulated_tests kernel_child)
gtest_discover_tests(kernel_simulated_tests DISCOVERY_TIMEOUT 60)
