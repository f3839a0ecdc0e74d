file(REMOVE_RECURSE
  "CMakeFiles/nestanova_driver.dir/src/driver/element_pipeline.cc.o"
  "CMakeFiles/nestanova_driver.dir/src/driver/element_pipeline.cc.o.d"
  "CMakeFiles/nestanova_driver.dir/src/driver/failure_report.cc.o"
  "CMakeFiles/nestanova_driver.dir/src/driver/failure_report.cc.o.d"
  "CMakeFiles/nestanova_driver.dir/src/driver/run_driver.cc.o"
  "CMakeFiles/nestanova_driver.dir/src/driver/run_driver.cc.o.d"
  "libnestanova_driver.a"
  "libnestanova_driver.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/nestanova_driver.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
