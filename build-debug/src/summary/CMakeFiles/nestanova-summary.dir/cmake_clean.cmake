file(REMOVE_RECURSE
  "../../nestanova-summary"
  "../../nestanova-summary.pdb"
  "CMakeFiles/nestanova-summary.dir/main.cc.o"
  "CMakeFiles/nestanova-summary.dir/main.cc.o.d"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/nestanova-summary.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
