# qelmar_precompiled_header(<target> <header>): in the clang build, the headers most of the target's
# sources include, listed in <header>, are compiled once for the target rather than read again by
# each source; its sources then compile in up to 40 % less processor time. gcc builds go without:
# each source maps gcc's 60-70 MB header and faults its pages in, which on the virtual machines
# this project is built on made the whole gcc build slower (1,232 s against 1,108 s on 2 cores),
# not faster. Worth it for a target of several sources: building the header costs about as much
# as one source.
# QELMAR_PRECOMPILED_HEADERS=OFF builds without, which shows a source that leaves out an include.
option(QELMAR_PRECOMPILED_HEADERS "Compile each large target's common headers once (clang)" ON)
function(qelmar_precompiled_header target header)
  if(NOT QELMAR_PRECOMPILED_HEADERS OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${header})
  # Lets the compiler cache take clang's precompiled header, which otherwise carries a time stamp.
  target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
endfunction()

# qelmar_deliverable(<letter> <source>...): one of the ten driver libraries, named QELMAR_<letter>.DLL,
# placed in the driver directory. Its sources are compiled once, into the static library
# QELMAR_<letter>_code, whose objects make the deliverable and which the tests link for the
# library's internals; what the sources need is linked to QELMAR_<letter>_code. A deliverable links
# only the platform layer and the driver's static libraries, so every library has its own copy of
# the shared driver code. Symbols are hidden unless exported with DLLEXPORT, so the copies never
# bind across libraries.
function(qelmar_deliverable letter)
  set(target QELMAR_${letter})
  set(code ${target}_code)
  add_library(${code} STATIC ${ARGN})
  list(LENGTH ARGN source_count)
  if(source_count GREATER_EQUAL 4)
    qelmar_precompiled_header(${code} ${PROJECT_SOURCE_DIR}/driver/common/driver_pch.h)
  endif()
  set_target_properties(${code} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${code} PUBLIC ${PROJECT_SOURCE_DIR}/driver/common ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${code} PUBLIC winplat)
  # Every object of the code library, and the libraries it links after them.
  add_library(${target} SHARED $<TARGET_OBJECTS:${code}>)
  target_link_libraries(${target} PRIVATE ${code})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME "QELMAR_${letter}"
    SUFFIX ".DLL"
    LIBRARY_OUTPUT_DIRECTORY ${QELMAR_DRIVER_DIR})
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic)
  # Every symbol must resolve at link time, except where clang's sanitizers are on (the
  # sanitizer build, the fuzzing build): clang leaves the sanitizer runtime out of shared
  # libraries, to the executable that loads them. gcc links its runtime into each library.
  if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (QELMAR_SANITIZE OR QELMAR_FUZZERS)))
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  set_property(GLOBAL APPEND PROPERTY QELMAR_DELIVERABLES ${target})
endfunction()

# The compile and link settings every test program shares; the target that holds the test
# programs' precompiled header gets the same, so that the header fits each of them.
function(qelmar_test_settings name)
  # A test's own sources are assertions and set-up around the code under test, which its libraries
  # bring optimised: unoptimised they compile in about half the time and run as fast. In the
  # fuzzing build they also go without the fuzzer's coverage, which only the fuzz targets read.
  target_compile_options(${name} PRIVATE -O0)
  if(QELMAR_FUZZERS)
    target_compile_options(${name} PRIVATE
      -fno-sanitize-coverage=inline-8bit-counters,indirect-calls,trace-cmp,pc-table)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Lets the compiler cache take clang's precompiled header, which otherwise carries a time stamp.
    target_compile_options(${name} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
  target_link_libraries(${name} PRIVATE winplat GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_compile_definitions(${name} PRIVATE
    QELMAR_DRIVER_DIR="${QELMAR_DRIVER_DIR}"
    QELMAR_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    QELMAR_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}/tests")
endfunction()

# qelmar_test_precompiled_header(): in the clang build, the test framework's and the standard
# library's headers that the test sources use are compiled once for every test program
# (tests/support/test_pch.h) rather than read again by each batch of test sources (gcc builds go
# without, as qelmar_precompiled_header says why).
function(qelmar_test_precompiled_header)
  if(NOT QELMAR_PRECOMPILED_HEADERS OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  add_executable(qelmar_test_pch ${PROJECT_SOURCE_DIR}/tests/support/test_pch.cpp)
  qelmar_test_settings(qelmar_test_pch)
  target_precompile_headers(qelmar_test_pch PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/test_pch.h)
endfunction()

# qelmar_test(<name> <source>...): a GoogleTest executable registered with CTest. Tests run with the
# driver directory at hand and a sandbox of their own under the build tree.
function(qelmar_test name)
  add_executable(${name} ${ARGN})
  qelmar_test_settings(${name})
  if(TARGET qelmar_test_pch)
    target_precompile_headers(${name} REUSE_FROM qelmar_test_pch)
  endif()
  # The test sources of a program are compiled a few at a time as one unit: each test source
  # spends most of its compile on the test framework's headers, which a batch then reads once.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  set(sandboxes "QELMAR_SANDBOX_BASE=${CMAKE_BINARY_DIR}/sandboxes")
  if(QELMAR_TEST_SHARDS GREATER 0)
    # The program's tests in QELMAR_TEST_SHARDS processes, split by the test framework's sharding.
    math(EXPR last "${QELMAR_TEST_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${name}.shard${shard} COMMAND ${name})
      set_tests_properties(${name}.shard${shard} PROPERTIES ENVIRONMENT
        "${sandboxes};GTEST_TOTAL_SHARDS=${QELMAR_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${sandboxes}")
  endif()
endfunction()
include(GoogleTest)
