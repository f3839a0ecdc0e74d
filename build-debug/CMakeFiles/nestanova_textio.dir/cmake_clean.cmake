file(REMOVE_RECURSE
  "CMakeFiles/nestanova_textio.dir/src/textio/decimal_steps.cc.o"
  "CMakeFiles/nestanova_textio.dir/src/textio/decimal_steps.cc.o.d"
  "CMakeFiles/nestanova_textio.dir/src/textio/fields.cc.o"
  "CMakeFiles/nestanova_textio.dir/src/textio/fields.cc.o.d"
  "CMakeFiles/nestanova_textio.dir/src/textio/format_string.cc.o"
  "CMakeFiles/nestanova_textio.dir/src/textio/format_string.cc.o.d"
  "CMakeFiles/nestanova_textio.dir/src/textio/free_form_reader.cc.o"
  "CMakeFiles/nestanova_textio.dir/src/textio/free_form_reader.cc.o.d"
  "CMakeFiles/nestanova_textio.dir/src/textio/input_lines.cc.o"
  "CMakeFiles/nestanova_textio.dir/src/textio/input_lines.cc.o.d"
  "CMakeFiles/nestanova_textio.dir/src/textio/record_writer.cc.o"
  "CMakeFiles/nestanova_textio.dir/src/textio/record_writer.cc.o.d"
  "libnestanova_textio.a"
  "libnestanova_textio.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/nestanova_textio.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
