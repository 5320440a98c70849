# Tests of the graphics family and the drawing helpers of user32.
find_package(GTest REQUIRED)
include(GoogleTest)

# The layer, with its internal headers for the tests that draw on surfaces directly.
add_library(gdi_test_layer INTERFACE)
target_include_directories(gdi_test_layer INTERFACE ${CMAKE_SOURCE_DIR}/platform/linux)
target_link_libraries(gdi_test_layer INTERFACE w32)

file(GLOB gdi_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gdi*.cpp)
add_executable(gdi_tests ${gdi_test_sources})
target_link_libraries(gdi_tests PRIVATE gdi_test_layer GTest::gtest_main)
gtest_discover_tests(gdi_tests DISCOVERY_TIMEOUT 60)
