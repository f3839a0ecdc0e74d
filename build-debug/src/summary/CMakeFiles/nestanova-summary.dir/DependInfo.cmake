
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/i19n/src/summary/main.cc" "src/summary/CMakeFiles/nestanova-summary.dir/main.cc.o" "gcc" "src/summary/CMakeFiles/nestanova-summary.dir/main.cc.o.d"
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
