# How the test programs are compiled. Most of the time of a build with the
# tests goes into the test sources, whose GoogleTest macros expand to much
# code, and `make test` compiles them twice (the normal build and the
# sanitizer build). So the test programs, and only they,
#   - are compiled as one unit each (NESTANOVA_TEST_BATCH sources to a unit,
#     0 for all of them): the templates that GoogleTest's macros instantiate
#     and the inline helpers of the shared test headers are then compiled
#     once per program, not once per eight sources, which halves their
#     compile time again, and GoogleTest's header is read once per program
#     (a precompiled header would only add its own compile). Helpers that
#     several test files need go to a shared header such as
#     tests/test_support.h, not into each file's anonymous namespace, and
#     no two test files of one program may give a name in their anonymous
#     namespaces to different things. While working on one test file,
#     -DNESTANOVA_TEST_BATCH=4 recompiles less after each change;
#   - in a build without sanitizers, are compiled at -Og without debug
#     information: about as fast to compile as -O0, and their own loops (the
#     reference computations some tests make) run about as fast as at -O1;
#   - in the AddressSanitizer build, are compiled at -O0 (the libraries
#     there are at -O1, where they run the tests in about half the time),
#     and leave out the two checks that cost their compilation most and
#     concern the tests' own code: the use of a local variable after its
#     scope, and the dynamic type of an object (vptr). The sources of the
#     programs and libraries keep every check.
# The programs and the libraries they test keep the flags of the build
# type. A test program is any executable that links GoogleTest, wherever it
# is declared.

include(${CMAKE_CURRENT_LIST_DIR}/targets_below.cmake)

set(NESTANOVA_TEST_BATCH 0 CACHE STRING "Sources of a test program compiled as one unit (0: all of them)")

function(nestanova_speed_up_test_programs)
  nestanova_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(type STREQUAL "EXECUTABLE" AND libraries MATCHES "GTest::")
      if(NESTANOVA_SANITIZE)
        target_compile_options(${target} PRIVATE -O0 -fno-sanitize-address-use-after-scope -fno-sanitize=vptr)
      elseif(NOT NESTANOVA_TSAN)
        target_compile_options(${target} PRIVATE -Og -g0)
      endif()
      set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${NESTANOVA_TEST_BATCH})
    endif()
  endforeach()
endfunction()

if(NESTANOVA_TESTS)
  nestanova_speed_up_test_programs()
endif()
