
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/i19n/src/textio/decimal_steps.cc" "CMakeFiles/nestanova_textio.dir/src/textio/decimal_steps.cc.o" "gcc" "CMakeFiles/nestanova_textio.dir/src/textio/decimal_steps.cc.o.d"
  "/work/i19n/src/textio/fields.cc" "CMakeFiles/nestanova_textio.dir/src/textio/fields.cc.o" "gcc" "CMakeFiles/nestanova_textio.dir/src/textio/fields.cc.o.d"
  "/work/i19n/src/textio/format_string.cc" "CMakeFiles/nestanova_textio.dir/src/textio/format_string.cc.o" "gcc" "CMakeFiles/nestanova_textio.dir/src/textio/format_string.cc.o.d"
  "/work/i19n/src/textio/free_form_reader.cc" "CMakeFiles/nestanova_textio.dir/src/textio/free_form_reader.cc.o" "gcc" "CMakeFiles/nestanova_textio.dir/src/textio/free_form_reader.cc.o.d"
  "/work/i19n/src/textio/input_lines.cc" "CMakeFiles/nestanova_textio.dir/src/textio/input_lines.cc.o" "gcc" "CMakeFiles/nestanova_textio.dir/src/textio/input_lines.cc.o.d"
  "/work/i19n/src/textio/record_writer.cc" "CMakeFiles/nestanova_textio.dir/src/textio/record_writer.cc.o" "gcc" "CMakeFiles/nestanova_textio.dir/src/textio/record_writer.cc.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/i19n/build-debug/CMakeFiles/nestanova_base.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
