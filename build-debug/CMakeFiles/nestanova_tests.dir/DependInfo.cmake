
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/i19n/tests/classical_anova_test.cc" "CMakeFiles/nestanova_tests.dir/tests/classical_anova_test.cc.o" "gcc" "CMakeFiles/nestanova_tests.dir/tests/classical_anova_test.cc.o.d"
  "/work/i19n/tests/console_test.cc" "CMakeFiles/nestanova_tests.dir/tests/console_test.cc.o" "gcc" "CMakeFiles/nestanova_tests.dir/tests/console_test.cc.o.d"
  "/work/i19n/tests/decimal_steps_test.cc" "CMakeFiles/nestanova_tests.dir/tests/decimal_steps_test.cc.o" "gcc" "CMakeFiles/nestanova_tests.dir/tests/decimal_steps_test.cc.o.d"
  "/work/i19n/tests/element_pipeline_test.cc" "CMakeFiles/nestanova_tests.dir/tests/element_pipeline_test.cc.o" "gcc" "CMakeFiles/nestanova_tests.dir/tests/element_pipeline_test.cc.o.d"
  "/work/i19n/tests/failure_report_test.cc" "CMakeFiles/nestanova_tests.dir/tests/failure_report_test.cc.o" "gcc" "CMakeFiles/nestanova_tests.dir/tests/failure_report_test.cc.o.d"
  "/work/i19n/tests/fast_store_test.cc" "CMakeFiles/nestanova_tests.dir/tests/fast_store_test.cc.o" "gcc" "CMakeFiles/nestanova_tests.dir/tests/fast_store_test.cc.o.d"
  "/work/i19n/tests/fault_test.cc" "CMakeFiles/nestanova_tests.dir/tests/fault_test.cc.o" "gcc" "CMakeFiles/nestanova_tests.dir/tests/fault_test.cc.o.d"
  "/work/i19n/tests/fields_test.cc" "CMakeFiles/nestanova_tests.dir/tests/fields_test.cc.o" "gcc" "CMakeFiles/nestanova_tests.dir/tests/fields_test.cc.o.d"
  "/work/i19n/tests/free_form_reader_test.cc" "CMakeFiles/nestanova_tests.dir/tests/free_form_reader_test.cc.o" "gcc" "CMakeFiles/nestanova_tests.dir/tests/free_form_reader_test.cc.o.d"
  "/work/i19n/tests/hostile_test.cc" "CMakeFiles/nestanova_tests.dir/tests/hostile_test.cc.o" "gcc" "CMakeFiles/nestanova_tests.dir/tests/hostile_test.cc.o.d"
  "/work/i19n/tests/input_lines_test.cc" "CMakeFiles/nestanova_tests.dir/tests/input_lines_test.cc.o" "gcc" "CMakeFiles/nestanova_tests.dir/tests/input_lines_test.cc.o.d"
  "/work/i19n/tests/real_test.cc" "CMakeFiles/nestanova_tests.dir/tests/real_test.cc.o" "gcc" "CMakeFiles/nestanova_tests.dir/tests/real_test.cc.o.d"
  "/work/i19n/tests/record_writer_test.cc" "CMakeFiles/nestanova_tests.dir/tests/record_writer_test.cc.o" "gcc" "CMakeFiles/nestanova_tests.dir/tests/record_writer_test.cc.o.d"
  "/work/i19n/tests/robust_anova_test.cc" "CMakeFiles/nestanova_tests.dir/tests/robust_anova_test.cc.o" "gcc" "CMakeFiles/nestanova_tests.dir/tests/robust_anova_test.cc.o.d"
  "/work/i19n/tests/robust_estimator_test.cc" "CMakeFiles/nestanova_tests.dir/tests/robust_estimator_test.cc.o" "gcc" "CMakeFiles/nestanova_tests.dir/tests/robust_estimator_test.cc.o.d"
  "/work/i19n/tests/run_test.cc" "CMakeFiles/nestanova_tests.dir/tests/run_test.cc.o" "gcc" "CMakeFiles/nestanova_tests.dir/tests/run_test.cc.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/i19n/build-debug/CMakeFiles/nestanova_driver.dir/DependInfo.cmake"
  "/work/i19n/build-debug/CMakeFiles/nestanova_anova.dir/DependInfo.cmake"
  "/work/i19n/build-debug/CMakeFiles/nestanova_textio.dir/DependInfo.cmake"
  "/work/i19n/build-debug/CMakeFiles/nestanova_base.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
