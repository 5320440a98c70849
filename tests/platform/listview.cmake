# Tests of the list view and the image lists: real windows on the headless display over the
# simulated system, driven through w32test::ProgramRun, with the program's compiled resources
# for its page templates.
if(NOT TARGET w32_testing)
    return()  # the test driver is not in the tree yet
endif()
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB listview_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/listview*_test.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/imagelist*_test.cpp)
add_executable(listview_tests ${listview_test_sources})
target_include_directories(listview_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/linux ${CMAKE_SOURCE_DIR}/res)
target_link_libraries(listview_tests PRIVATE w32_testing pelltrix_resources w32 GTest::gtest_main)
gtest_discover_tests(listview_tests DISCOVERY_TIMEOUT 60 TEST_PREFIX "listview."
                     PROPERTIES ENVIRONMENT "W32_TEST_ARTIFACTS=${CMAKE_BINARY_DIR}/artifacts")
