file(REMOVE_RECURSE
  "CMakeFiles/nestanova_run_options.dir/tests/run_options_main.cc.o"
  "CMakeFiles/nestanova_run_options.dir/tests/run_options_main.cc.o.d"
  "nestanova_run_options"
  "nestanova_run_options.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/nestanova_run_options.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
