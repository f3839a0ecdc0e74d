file(REMOVE_RECURSE
  "CMakeFiles/nestanova_anova.dir/src/anova/classical_anova.cc.o"
  "CMakeFiles/nestanova_anova.dir/src/anova/classical_anova.cc.o.d"
  "CMakeFiles/nestanova_anova.dir/src/anova/huber_sweep.cc.o"
  "CMakeFiles/nestanova_anova.dir/src/anova/huber_sweep.cc.o.d"
  "CMakeFiles/nestanova_anova.dir/src/anova/huber_sweep_avx2.cc.o"
  "CMakeFiles/nestanova_anova.dir/src/anova/huber_sweep_avx2.cc.o.d"
  "CMakeFiles/nestanova_anova.dir/src/anova/robust_anova.cc.o"
  "CMakeFiles/nestanova_anova.dir/src/anova/robust_anova.cc.o.d"
  "CMakeFiles/nestanova_anova.dir/src/anova/robust_estimator.cc.o"
  "CMakeFiles/nestanova_anova.dir/src/anova/robust_estimator.cc.o.d"
  "CMakeFiles/nestanova_anova.dir/src/anova/workspace.cc.o"
  "CMakeFiles/nestanova_anova.dir/src/anova/workspace.cc.o.d"
  "libnestanova_anova.a"
  "libnestanova_anova.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/nestanova_anova.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
