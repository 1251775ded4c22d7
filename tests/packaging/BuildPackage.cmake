# cmake -DBUILD_DIR=... -DPACKAGE_DIR=... -P BuildPackage.cmake
# Builds the Debian package of the build in BUILD_DIR into PACKAGE_DIR; skipped (77) where
# dpkg-deb is not installed.
find_program(DPKG_DEB dpkg-deb)
if(NOT DPKG_DEB)
    message("dpkg-deb is not installed: the package is not built")
    cmake_language(EXIT 77)
endif()
file(REMOVE_RECURSE ${PACKAGE_DIR})
execute_process(
    COMMAND ${CMAKE_CPACK_COMMAND} -G DEB -B ${PACKAGE_DIR} --config ${BUILD_DIR}/CPackConfig.cmake
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cpack failed: ${result}")
endif()
