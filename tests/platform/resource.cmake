# Tests of the resource family (lookup, icons) and the dialog template parser, over the real
# compiled resources of the program and over small resource files the tests write.
set(resource_test_definitions
    PELLTRIX_RES_FILE="${PELLTRIX_RES_FILE}"
    PELLTRIX_ICONS_DIR="${PELLTRIX_ICONS_DIR}"
    PELLTRIX_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}"
    MAKE_ICONS_PATH="$<TARGET_FILE:make_icons>")

foreach(name dialog_template_tests resource_tests resource_failure_tests)
    add_executable(${name})
    target_link_libraries(${name} PRIVATE pelltrix_resources w32 GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/res
                                               ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_definitions(${name} PRIVATE ${resource_test_definitions})
    gtest_discover_tests(${name})
endforeach()
target_sources(dialog_template_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/dialog_template_test.cpp)
target_sources(resource_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/resource_module_test.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/resource_icons_test.cpp)
target_sources(resource_failure_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/resource_failure_test.cpp)
# The generator check runs the freshly built generator.
add_dependencies(resource_tests make_icons)
