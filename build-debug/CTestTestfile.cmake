# CMake generated Testfile for 
# Source directory: /work/i19n
# Build directory: /work/i19n/build-debug
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/i19n/build-debug/nestanova_tests[1]_include.cmake")
add_test([=[Layers.IncludesPointDown]=] "/work/i19n/tools/check_layers" "/work/i19n/src")
set_tests_properties([=[Layers.IncludesPointDown]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/i19n/CMakeLists.txt;110;add_test;/work/i19n/CMakeLists.txt;0;")
add_test([=[Layers.CheckReportsEveryUpwardInclude]=] "bash" "-c" "diff tests/layers/expected.txt <(tools/check_layers tests/layers; echo \"exit status \$?\")")
set_tests_properties([=[Layers.CheckReportsEveryUpwardInclude]=] PROPERTIES  WORKING_DIRECTORY "/work/i19n" _BACKTRACE_TRIPLES "/work/i19n/CMakeLists.txt;111;add_test;/work/i19n/CMakeLists.txt;0;")
subdirs("src/summary")
