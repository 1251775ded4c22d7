# What every test runs with: the fixtures folder, and the user's state and settings folders
# in the build tree, so that no test writes to the home folder of whoever runs it or reads
# that user's or this computer's ardo.conf (a results server named there, say).
set(ARDO_TEST_ENVIRONMENT
    "ARDO_FIXTURES=${ARDO_SOURCE_DIR}/tests/fixtures"
    "XDG_STATE_HOME=${CMAKE_BINARY_DIR}/test-state"
    "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config"
    "ARDO_SYSTEM_CONFIG=${CMAKE_BINARY_DIR}/test-config/no-system.conf")

# ardo_add_gtest(NAME SOURCES src... LIBRARIES lib... [DISCOVER_WHEN_RUN])
# One GoogleTest executable registered with CTest, linked with the test-support library.
# Tests run with ARDO_TEST_ENVIRONMENT and the program folder in ARDO_APP_DIR.
# DISCOVER_WHEN_RUN lists the tests each time CTest runs rather than after the build, for
# suites that make a test of every fixture file found: a new file is a new test without a
# rebuild.
function(ardo_add_gtest name)
    cmake_parse_arguments(ARG "DISCOVER_WHEN_RUN" "" "SOURCES;LIBRARIES" ${ARGN})
    find_package(GTest REQUIRED)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} ardo_test_support
        GTest::gtest GTest::gtest_main GTest::gmock)
    ardo_set_warnings(${name})
    target_compile_definitions(${name} PRIVATE
        ARDO_FIXTURES="${ARDO_SOURCE_DIR}/tests/fixtures"
        ARDO_APP_DIR="${ARDO_APP_DIR}")
    include(GoogleTest)
    set(discovery_mode POST_BUILD)
    if(ARG_DISCOVER_WHEN_RUN)
        set(discovery_mode PRE_TEST)
    endif()
    # The discovered tests' properties pass through a generated call that splits a list
    # value into separate arguments, so the environment comes with the command instead.
    set_target_properties(${name} PROPERTIES
        CROSSCOMPILING_EMULATOR "env;${ARDO_TEST_ENVIRONMENT}")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE ${discovery_mode})
endfunction()

# ardo_add_qttest(NAME SOURCES src... LIBRARIES lib...)
# One Qt Test executable, run headless in the real web engine, linked with both parts of
# the test-support library.
function(ardo_add_qttest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} ardo_test_support_qt Qt6::Test)
    ardo_set_warnings(${name})
    target_compile_definitions(${name} PRIVATE
        ARDO_FIXTURES="${ARDO_SOURCE_DIR}/tests/fixtures"
        ARDO_APP_DIR="${ARDO_APP_DIR}")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARDO_TEST_ENVIRONMENT}"
        TIMEOUT 600)
endfunction()
