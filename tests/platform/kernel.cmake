# Tests of the kernel family: real threads, real child processes and /proc, plus the scripted
# clock and figures of the simulated system. They build the kernel's own sources (and the
# system seams it stands on) into a small library, so they run whatever state the rest of the
# layer is in.
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
include(GoogleTest)

set(kernel_layer_dir ${CMAKE_SOURCE_DIR}/platform/linux)
file(GLOB kernel_layer_sources CONFIGURE_DEPENDS ${kernel_layer_dir}/kernel/*.cpp ${kernel_layer_dir}/system/*.cpp)
add_library(kernel_test_layer STATIC ${kernel_layer_sources} ${kernel_layer_dir}/common/text.cpp)
target_include_directories(kernel_test_layer PUBLIC ${kernel_layer_dir}/include ${kernel_layer_dir})
target_link_libraries(kernel_test_layer PUBLIC Threads::Threads)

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
