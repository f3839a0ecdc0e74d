# How the test programs are compiled. Most of the time of a build with the
# tests goes into the test sources, whose GoogleTest macros expand to much
# code, and `make test` compiles them twice (the normal build and the
# sanitizer build). So the test programs, and only they,
#   - read GoogleTest's header once, from a precompiled header;
#   - are compiled eight sources to a unit, as everything is (the top-level
#     CMakeLists.txt), which halves the time their sources take: the
#     templates that GoogleTest's macros instantiate are compiled once per
#     unit. Helpers that several test files need go to a shared header such
#     as tests/test_support.h, not into each file's anonymous namespace;
#   - in a build without sanitizers, are compiled at -O1 without debug
#     information;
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

function(nestanova_speed_up_test_programs)
  nestanova_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(type STREQUAL "EXECUTABLE" AND libraries MATCHES "GTest::")
      if(NESTANOVA_SANITIZE)
        target_compile_options(${target} PRIVATE -O0 -fno-sanitize-address-use-after-scope -fno-sanitize=vptr)
      elseif(NOT NESTANOVA_TSAN)
        target_compile_options(${target} PRIVATE -O1 -g0)
      endif()
      # GoogleTest's header brings most of the standard library with it; a
      # longer list makes a larger header that each source loads, for no gain.
      target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
    endif()
  endforeach()
endfunction()

if(NESTANOVA_TESTS)
  nestanova_speed_up_test_programs()
endif()
