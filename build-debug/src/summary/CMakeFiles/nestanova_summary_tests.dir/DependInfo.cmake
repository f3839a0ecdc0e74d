
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/i19n/tests/summary_axis_ticks_test.cc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_axis_ticks_test.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_axis_ticks_test.cc.o.d"
  "/work/i19n/tests/summary_bootstrap_test.cc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_bootstrap_test.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_bootstrap_test.cc.o.d"
  "/work/i19n/tests/summary_command_test.cc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_command_test.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_command_test.cc.o.d"
  "/work/i19n/tests/summary_confidence_intervals_test.cc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_confidence_intervals_test.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_confidence_intervals_test.cc.o.d"
  "/work/i19n/tests/summary_coverage_test.cc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_coverage_test.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_coverage_test.cc.o.d"
  "/work/i19n/tests/summary_data_reader_test.cc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_data_reader_test.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_data_reader_test.cc.o.d"
  "/work/i19n/tests/summary_down_weighted_test.cc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_down_weighted_test.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_down_weighted_test.cc.o.d"
  "/work/i19n/tests/summary_duplicate_chart_test.cc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_duplicate_chart_test.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_duplicate_chart_test.cc.o.d"
  "/work/i19n/tests/summary_element_analysis_test.cc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_element_analysis_test.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_element_analysis_test.cc.o.d"
  "/work/i19n/tests/summary_element_reader_test.cc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_element_reader_test.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_element_reader_test.cc.o.d"
  "/work/i19n/tests/summary_expected_figures_test.cc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_expected_figures_test.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_expected_figures_test.cc.o.d"
  "/work/i19n/tests/summary_fitness_test.cc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_fitness_test.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_fitness_test.cc.o.d"
  "/work/i19n/tests/summary_log_scale_test.cc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_log_scale_test.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_log_scale_test.cc.o.d"
  "/work/i19n/tests/summary_markup_writer_test.cc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_markup_writer_test.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_markup_writer_test.cc.o.d"
  "/work/i19n/tests/summary_options_test.cc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_options_test.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_options_test.cc.o.d"
  "/work/i19n/tests/summary_published_digits_test.cc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_published_digits_test.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_published_digits_test.cc.o.d"
  "/work/i19n/tests/summary_render_html_test.cc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_render_html_test.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_render_html_test.cc.o.d"
  "/work/i19n/tests/summary_render_test.cc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_render_test.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_render_test.cc.o.d"
  "/work/i19n/tests/summary_share_bar_test.cc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_share_bar_test.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_share_bar_test.cc.o.d"
  "/work/i19n/tests/summary_sigma_interval_chart_test.cc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_sigma_interval_chart_test.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_sigma_interval_chart_test.cc.o.d"
  "/work/i19n/tests/summary_significant_digits_test.cc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_significant_digits_test.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_significant_digits_test.cc.o.d"
  "/work/i19n/tests/summary_table_reader_test.cc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_table_reader_test.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_table_reader_test.cc.o.d"
  "/work/i19n/tests/summary_test.cc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_test.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_test.cc.o.d"
  "/work/i19n/tests/summary_unbalanced_anova_test.cc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_unbalanced_anova_test.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_unbalanced_anova_test.cc.o.d"
  "/work/i19n/tests/summary_validate_test.cc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_validate_test.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_validate_test.cc.o.d"
  "/work/i19n/tests/summary_warnings_test.cc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_warnings_test.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary_tests.dir/__/__/tests/summary_warnings_test.cc.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/i19n/build-debug/src/summary/CMakeFiles/nestanova_summary.dir/DependInfo.cmake"
  "/work/i19n/build-debug/CMakeFiles/nestanova_anova.dir/DependInfo.cmake"
  "/work/i19n/build-debug/CMakeFiles/nestanova_textio.dir/DependInfo.cmake"
  "/work/i19n/build-debug/CMakeFiles/nestanova_base.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
