# The 32-bit x86 build, configured with the toolchain file cmake/i386.cmake: the platform's base
# (winplat without the graphics engine and the user interface), the settings import and export
# entry QELMAR_W with the resource libraries QELMAR_R and QELMAR_S in the driver directory, the
# description data beside them, and one test program. Programs run under QELMAR_I386_EMULATOR
# where the kernel cannot run them.
set(QELMAR_HOST_BUILD_DIR ${PROJECT_SOURCE_DIR}/build CACHE PATH
  "The x86-64 build whose description data and libraries the 32-bit build takes and compares with")
if(NOT EXISTS ${QELMAR_HOST_BUILD_DIR}/driver)
  message(WARNING "QELMAR_HOST_BUILD_DIR (${QELMAR_HOST_BUILD_DIR}) holds no x86-64 build yet: build it before this one")
endif()
set(QELMAR_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, built here for i386")
if(NOT DEFINED QELMAR_TEST_SHARDS OR QELMAR_TEST_SHARDS EQUAL 0)
  # Under the emulator starting a process costs far more than a test: one process per program.
  set(QELMAR_TEST_SHARDS 1)
endif()

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${QELMAR_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

add_subdirectory(platform)
# Only what the test program needs is built; the build files stay out of the driver directory,
# which the tests show as the x86 driver folder.
add_subdirectory(driver ${CMAKE_BINARY_DIR}/driver_code EXCLUDE_FROM_ALL)

# The description data is the same file for every platform: the x86-64 build's compiled copy.
set(host_data ${QELMAR_HOST_BUILD_DIR}/driver/QELMAR_D.XPD)
add_custom_command(
  OUTPUT ${QELMAR_DRIVER_DIR}/QELMAR_D.XPD
  COMMAND ${CMAKE_COMMAND} -E copy ${host_data} ${QELMAR_DRIVER_DIR}/QELMAR_D.XPD
  DEPENDS ${host_data}
  COMMENT "Copying QELMAR_D.XPD of the x86-64 build"
  VERBATIM)
add_custom_target(xpd_data ALL DEPENDS ${QELMAR_DRIVER_DIR}/QELMAR_D.XPD)

add_subdirectory(tests/i386)
