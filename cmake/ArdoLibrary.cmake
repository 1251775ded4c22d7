option(ARDO_WERROR "Treat compiler warnings as errors" OFF)

# ardo_set_warnings(TARGET)
# The project's warning flags, set on one target so that third-party code and generated
# sources elsewhere are not held to them. ARDO_WERROR (on in CI) makes every warning fail
# the build.
function(ardo_set_warnings target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
        if(ARDO_WERROR)
            target_compile_options(${target} PRIVATE -Werror)
        endif()
    endif()
endfunction()

# ardo_add_library(NAME SOURCES src... LIBRARIES lib...)
# One static library of the project: includes name their folder from the repository root
# ("documents/TestSource.h"), the warning flags are the project's own.
function(ardo_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${ARDO_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBRARIES})
    ardo_set_warnings(${name})
endfunction()
