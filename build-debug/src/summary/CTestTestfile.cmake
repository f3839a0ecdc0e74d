# CMake generated Testfile for 
# Source directory: /work/i19n/src/summary
# Build directory: /work/i19n/build-debug/src/summary
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/i19n/build-debug/src/summary/nestanova_summary_tests[1]_include.cmake")
add_test([=[validate_bundled_data_sets]=] "/work/i19n/build-debug/nestanova-summary" "validate")
set_tests_properties([=[validate_bundled_data_sets]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/i19n/src/summary/CMakeLists.txt;117;add_test;/work/i19n/src/summary/CMakeLists.txt;0;")
