# Tests of the graphics family and the drawing helpers of user32. They build the family's own
# sources into a small library of their own, so they run whatever state the rest of the
# layer is in.
find_package(GTest REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(GDI_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(GDI_TEST_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(GDI_TEST_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
find_package(Threads REQUIRED)
include(GoogleTest)

set(gdi_layer_dir ${CMAKE_SOURCE_DIR}/platform/linux)
file(GLOB gdi_layer_sources CONFIGURE_DEPENDS ${gdi_layer_dir}/gdi/*.cpp)
add_library(gdi_test_layer STATIC ${gdi_layer_sources} ${gdi_layer_dir}/user/uitools.cpp
                                  ${gdi_layer_dir}/user/draw_text.cpp ${gdi_layer_dir}/common/text.cpp)
target_include_directories(gdi_test_layer PUBLIC ${gdi_layer_dir}/include ${gdi_layer_dir})
target_link_libraries(gdi_test_layer PUBLIC PkgConfig::GDI_TEST_FREETYPE PkgConfig::GDI_TEST_FONTCONFIG
                      PkgConfig::GDI_TEST_PNG Threads::Threads)

file(GLOB gdi_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gdi*.cpp)
add_executable(gdi_tests ${gdi_test_sources})
target_link_libraries(gdi_tests PRIVATE gdi_test_layer GTest::gtest_main)
gtest_discover_tests(gdi_tests DISCOVERY_TIMEOUT 60)
