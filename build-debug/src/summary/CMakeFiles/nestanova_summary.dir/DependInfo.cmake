
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/i19n/src/summary/axis_ticks.cc" "src/summary/CMakeFiles/nestanova_summary.dir/axis_ticks.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/axis_ticks.cc.o.d"
  "/work/i19n/src/summary/bootstrap.cc" "src/summary/CMakeFiles/nestanova_summary.dir/bootstrap.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/bootstrap.cc.o.d"
  "/work/i19n/src/summary/certificate.cc" "src/summary/CMakeFiles/nestanova_summary.dir/certificate.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/certificate.cc.o.d"
  "/work/i19n/src/summary/chart_parts.cc" "src/summary/CMakeFiles/nestanova_summary.dir/chart_parts.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/chart_parts.cc.o.d"
  "/work/i19n/src/summary/command.cc" "src/summary/CMakeFiles/nestanova_summary.dir/command.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/command.cc.o.d"
  "/work/i19n/src/summary/confidence_intervals.cc" "src/summary/CMakeFiles/nestanova_summary.dir/confidence_intervals.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/confidence_intervals.cc.o.d"
  "/work/i19n/src/summary/coverage.cc" "src/summary/CMakeFiles/nestanova_summary.dir/coverage.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/coverage.cc.o.d"
  "/work/i19n/src/summary/data_message.cc" "src/summary/CMakeFiles/nestanova_summary.dir/data_message.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/data_message.cc.o.d"
  "/work/i19n/src/summary/data_reader.cc" "src/summary/CMakeFiles/nestanova_summary.dir/data_reader.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/data_reader.cc.o.d"
  "/work/i19n/src/summary/down_weighted.cc" "src/summary/CMakeFiles/nestanova_summary.dir/down_weighted.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/down_weighted.cc.o.d"
  "/work/i19n/src/summary/duplicate_chart.cc" "src/summary/CMakeFiles/nestanova_summary.dir/duplicate_chart.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/duplicate_chart.cc.o.d"
  "/work/i19n/src/summary/element_analysis.cc" "src/summary/CMakeFiles/nestanova_summary.dir/element_analysis.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/element_analysis.cc.o.d"
  "/work/i19n/src/summary/element_reader.cc" "src/summary/CMakeFiles/nestanova_summary.dir/element_reader.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/element_reader.cc.o.d"
  "/work/i19n/src/summary/expected_figures.cc" "src/summary/CMakeFiles/nestanova_summary.dir/expected_figures.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/expected_figures.cc.o.d"
  "/work/i19n/src/summary/fitness.cc" "src/summary/CMakeFiles/nestanova_summary.dir/fitness.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/fitness.cc.o.d"
  "/work/i19n/src/summary/log_scale.cc" "src/summary/CMakeFiles/nestanova_summary.dir/log_scale.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/log_scale.cc.o.d"
  "/work/i19n/src/summary/markup_writer.cc" "src/summary/CMakeFiles/nestanova_summary.dir/markup_writer.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/markup_writer.cc.o.d"
  "/work/i19n/src/summary/options.cc" "src/summary/CMakeFiles/nestanova_summary.dir/options.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/options.cc.o.d"
  "/work/i19n/src/summary/published_digits.cc" "src/summary/CMakeFiles/nestanova_summary.dir/published_digits.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/published_digits.cc.o.d"
  "/work/i19n/src/summary/quantiles.cc" "src/summary/CMakeFiles/nestanova_summary.dir/quantiles.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/quantiles.cc.o.d"
  "/work/i19n/src/summary/render.cc" "src/summary/CMakeFiles/nestanova_summary.dir/render.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/render.cc.o.d"
  "/work/i19n/src/summary/render_html.cc" "src/summary/CMakeFiles/nestanova_summary.dir/render_html.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/render_html.cc.o.d"
  "/work/i19n/src/summary/report_charts.cc" "src/summary/CMakeFiles/nestanova_summary.dir/report_charts.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/report_charts.cc.o.d"
  "/work/i19n/src/summary/share_bar.cc" "src/summary/CMakeFiles/nestanova_summary.dir/share_bar.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/share_bar.cc.o.d"
  "/work/i19n/src/summary/sigma_interval_chart.cc" "src/summary/CMakeFiles/nestanova_summary.dir/sigma_interval_chart.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/sigma_interval_chart.cc.o.d"
  "/work/i19n/src/summary/significant_digits.cc" "src/summary/CMakeFiles/nestanova_summary.dir/significant_digits.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/significant_digits.cc.o.d"
  "/work/i19n/src/summary/summary.cc" "src/summary/CMakeFiles/nestanova_summary.dir/summary.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/summary.cc.o.d"
  "/work/i19n/src/summary/summary_run.cc" "src/summary/CMakeFiles/nestanova_summary.dir/summary_run.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/summary_run.cc.o.d"
  "/work/i19n/src/summary/table_reader.cc" "src/summary/CMakeFiles/nestanova_summary.dir/table_reader.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/table_reader.cc.o.d"
  "/work/i19n/src/summary/unbalanced_anova.cc" "src/summary/CMakeFiles/nestanova_summary.dir/unbalanced_anova.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/unbalanced_anova.cc.o.d"
  "/work/i19n/src/summary/validate_command.cc" "src/summary/CMakeFiles/nestanova_summary.dir/validate_command.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/validate_command.cc.o.d"
  "/work/i19n/src/summary/validation.cc" "src/summary/CMakeFiles/nestanova_summary.dir/validation.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/validation.cc.o.d"
  "/work/i19n/src/summary/warnings.cc" "src/summary/CMakeFiles/nestanova_summary.dir/warnings.cc.o" "gcc" "src/summary/CMakeFiles/nestanova_summary.dir/warnings.cc.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/i19n/build-debug/CMakeFiles/nestanova_anova.dir/DependInfo.cmake"
  "/work/i19n/build-debug/CMakeFiles/nestanova_textio.dir/DependInfo.cmake"
  "/work/i19n/build-debug/CMakeFiles/nestanova_base.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
