
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/i19n/src/anova/classical_anova.cc" "CMakeFiles/nestanova_anova.dir/src/anova/classical_anova.cc.o" "gcc" "CMakeFiles/nestanova_anova.dir/src/anova/classical_anova.cc.o.d"
  "/work/i19n/src/anova/huber_sweep.cc" "CMakeFiles/nestanova_anova.dir/src/anova/huber_sweep.cc.o" "gcc" "CMakeFiles/nestanova_anova.dir/src/anova/huber_sweep.cc.o.d"
  "/work/i19n/src/anova/huber_sweep_avx2.cc" "CMakeFiles/nestanova_anova.dir/src/anova/huber_sweep_avx2.cc.o" "gcc" "CMakeFiles/nestanova_anova.dir/src/anova/huber_sweep_avx2.cc.o.d"
  "/work/i19n/src/anova/robust_anova.cc" "CMakeFiles/nestanova_anova.dir/src/anova/robust_anova.cc.o" "gcc" "CMakeFiles/nestanova_anova.dir/src/anova/robust_anova.cc.o.d"
  "/work/i19n/src/anova/robust_estimator.cc" "CMakeFiles/nestanova_anova.dir/src/anova/robust_estimator.cc.o" "gcc" "CMakeFiles/nestanova_anova.dir/src/anova/robust_estimator.cc.o.d"
  "/work/i19n/src/anova/workspace.cc" "CMakeFiles/nestanova_anova.dir/src/anova/workspace.cc.o" "gcc" "CMakeFiles/nestanova_anova.dir/src/anova/workspace.cc.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/i19n/build-debug/CMakeFiles/nestanova_textio.dir/DependInfo.cmake"
  "/work/i19n/build-debug/CMakeFiles/nestanova_base.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
