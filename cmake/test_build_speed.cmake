# How the test programs are compiled. Most of the time of a build with the
# tests goes into the test sources, whose GoogleTest macros expand to much
# code, and `make test` compiles them twice (the normal build and the
# sanitizer build). So the test programs, and only they, are compiled
#   - in a normal build at -O1 without debug information,
#   - in a sanitizer build with line tables only (-g1), which the
#     sanitizers' reports need for their file and line,
# and each test program reads GoogleTest and the common standard headers
# once, from a precompiled header. The programs and the libraries they test
# keep the flags of the build type. A test program is any executable that
# links GoogleTest, wherever it is declared.

include(${CMAKE_CURRENT_LIST_DIR}/targets_below.cmake)

function(nestanova_speed_up_test_programs)
  if(NESTANOVA_SANITIZE OR NESTANOVA_TSAN)
    set(flags -g1)
  else()
    set(flags -O1 -g0)
  endif()
  nestanova_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(type STREQUAL "EXECUTABLE" AND libraries MATCHES "GTest::")
      target_compile_options(${target} PRIVATE ${flags})
      target_precompile_headers(${target} PRIVATE
        <gtest/gtest.h> <algorithm> <cmath> <cstdint> <cstdlib> <filesystem> <fstream> <random>
        <sstream> <string> <string_view> <vector>)
    endif()
  endforeach()
endfunction()

if(NESTANOVA_TESTS)
  nestanova_speed_up_test_programs()
endif()
