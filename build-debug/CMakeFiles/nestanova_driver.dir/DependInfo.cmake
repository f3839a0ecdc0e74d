
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/i19n/src/driver/element_pipeline.cc" "CMakeFiles/nestanova_driver.dir/src/driver/element_pipeline.cc.o" "gcc" "CMakeFiles/nestanova_driver.dir/src/driver/element_pipeline.cc.o.d"
  "/work/i19n/src/driver/failure_report.cc" "CMakeFiles/nestanova_driver.dir/src/driver/failure_report.cc.o" "gcc" "CMakeFiles/nestanova_driver.dir/src/driver/failure_report.cc.o.d"
  "/work/i19n/src/driver/run_driver.cc" "CMakeFiles/nestanova_driver.dir/src/driver/run_driver.cc.o" "gcc" "CMakeFiles/nestanova_driver.dir/src/driver/run_driver.cc.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/i19n/build-debug/CMakeFiles/nestanova_anova.dir/DependInfo.cmake"
  "/work/i19n/build-debug/CMakeFiles/nestanova_textio.dir/DependInfo.cmake"
  "/work/i19n/build-debug/CMakeFiles/nestanova_base.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
