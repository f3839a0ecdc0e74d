file(REMOVE_RECURSE
  "CMakeFiles/nestanova_base.dir/src/base/failure.cc.o"
  "CMakeFiles/nestanova_base.dir/src/base/failure.cc.o.d"
  "CMakeFiles/nestanova_base.dir/src/base/real.cc.o"
  "CMakeFiles/nestanova_base.dir/src/base/real.cc.o.d"
  "libnestanova_base.a"
  "libnestanova_base.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/nestanova_base.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
