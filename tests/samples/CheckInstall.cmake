# cmake -DBUILD_DIR=... -DAPP_DIR=... -DPREFIX=... -DCOMPONENT=... -P CheckInstall.cmake
# Installs the data component into PREFIX and fails unless <PREFIX>/share/ardo holds the same
# data files, with the same bytes, as the program folder APP_DIR of the build.
file(REMOVE_RECURSE ${PREFIX})
execute_process(
    COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --component ${COMPONENT}
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(installed_dir ${PREFIX}/share/ardo)
file(GLOB_RECURSE installed RELATIVE ${installed_dir} ${installed_dir}/*)
if(NOT installed)
    message(FATAL_ERROR "nothing was installed under ${installed_dir}")
endif()
foreach(required names.lst logo/lgt logo/lgb logo/sub help/index.htm)
    if(NOT EXISTS ${installed_dir}/${required})
        message(FATAL_ERROR "${required} is missing from ${installed_dir}")
    endif()
endforeach()

# Every data file of the program folder is installed, and nothing else.
file(GLOB_RECURSE laid_out RELATIVE ${APP_DIR} ${APP_DIR}/names.lst ${APP_DIR}/logo/*
    ${APP_DIR}/help/* ${APP_DIR}/samples/*)
# Pages and journals that running the samples leaves behind are no shipped files.
list(FILTER laid_out EXCLUDE REGEX "(\\.q|\\.tst)\\.htm$|journal\\.htm$|/log\\.htm$")
list(SORT installed)
list(SORT laid_out)
if(NOT installed STREQUAL laid_out)
    message(FATAL_ERROR "installed files differ from the program folder:\n"
        "installed: ${installed}\nprogram folder: ${laid_out}")
endif()
foreach(file ${installed})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
        ${installed_dir}/${file} ${APP_DIR}/${file} RESULT_VARIABLE differs)
    if(differs)
        message(FATAL_ERROR "${file} differs from the program folder's copy")
    endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
message(STATUS "${installed_dir}: the same files as ${APP_DIR}")
