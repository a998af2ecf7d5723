find_package(GTest REQUIRED)
include(GoogleTest)

# kr_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable per module; every TEST becomes its own CTest case.
function(kr_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    kr_warnings(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "KR_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()
