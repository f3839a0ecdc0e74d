file(REMOVE_RECURSE
  "CMakeFiles/nestanova.dir/src/driver/main.cc.o"
  "CMakeFiles/nestanova.dir/src/driver/main.cc.o.d"
  "nestanova"
  "nestanova.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/nestanova.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
