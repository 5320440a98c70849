# Tests of the window manager, the headless display and the test driver: real windows on the
# headless display over the simulated system, driven through w32test::ProgramRun; and the real
# executable's entry in child processes.
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB user_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/user*_test.cpp)
list(FILTER user_test_sources EXCLUDE REGEX "user_(entry_process|live)_test\\.cpp$")
add_executable(user_tests ${user_test_sources})
target_include_directories(user_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/linux)
target_link_libraries(user_tests PRIVATE w32_testing w32 GTest::gtest_main)
gtest_discover_tests(user_tests DISCOVERY_TIMEOUT 60 TEST_PREFIX "user." PROPERTIES ENVIRONMENT "W32_TEST_ARTIFACTS=${CMAKE_BINARY_DIR}/artifacts")

add_executable(user_entry_tests ${CMAKE_CURRENT_SOURCE_DIR}/user_entry_process_test.cpp)
target_compile_definitions(user_entry_tests PRIVATE PELLTRIX_EXECUTABLE="$<TARGET_FILE:pelltrix>")
add_dependencies(user_entry_tests pelltrix)
target_link_libraries(user_entry_tests PRIVATE GTest::gtest_main)
gtest_discover_tests(user_entry_tests DISCOVERY_TIMEOUT 60 TEST_PREFIX "user.")

# The queue on the live system: real clock, real threads, never the simulated system.
add_executable(user_live_tests ${CMAKE_CURRENT_SOURCE_DIR}/user_live_test.cpp)
target_include_directories(user_live_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/linux)
target_link_libraries(user_live_tests PRIVATE w32 GTest::gtest_main)
gtest_discover_tests(user_live_tests DISCOVERY_TIMEOUT 60 TEST_PREFIX "user.")
