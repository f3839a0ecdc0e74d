# The install (cmake --install, honouring CMAKE_INSTALL_PREFIX and DESTDIR)
# and the Debian package (cpack -G DEB, `make package`).
#
#   bin/nestanova, bin/nestanova-summary
#   share/man/man1/nestanova.1.gz, nestanova-summary.1.gz
#   share/nestanova/validation/          the data sets of `validate`
#   share/doc/nestanova/examples/        the sample data
#   share/bash-completion/completions/nestanova-summary
#
# nestanova-summary finds its validation data sets by the path from its own
# folder to theirs, so a copied or unpacked install finds its own.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/targets_below.cmake)

set(NESTANOVA_VALIDATION_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/nestanova/validation)
set(NESTANOVA_EXAMPLES_INSTALL_DIR ${CMAKE_INSTALL_DOCDIR}/examples)
foreach(dir VALIDATION EXAMPLES)
  if(IS_ABSOLUTE ${NESTANOVA_${dir}_INSTALL_DIR})
    set(NESTANOVA_${dir}_FULL_DIR ${NESTANOVA_${dir}_INSTALL_DIR})
  else()
    set(NESTANOVA_${dir}_FULL_DIR ${CMAKE_INSTALL_PREFIX}/${NESTANOVA_${dir}_INSTALL_DIR})
  endif()
endforeach()
file(RELATIVE_PATH validation_from_bindir ${CMAKE_INSTALL_FULL_BINDIR} ${NESTANOVA_VALIDATION_FULL_DIR})

# The one source that holds this path is found by its name, wherever it is.
nestanova_targets_below(${CMAKE_SOURCE_DIR} all_targets)
foreach(target IN LISTS all_targets)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "(^|/)installed_data\\.cc$")
  if(sources)
    get_target_property(source_dir ${target} SOURCE_DIR)
    list(TRANSFORM sources PREPEND ${source_dir}/ REGEX "^[^/]")
    set_source_files_properties(${sources} TARGET_DIRECTORY ${target} PROPERTIES
      COMPILE_DEFINITIONS "NESTANOVA_VALIDATION_FROM_BINDIR=\"${validation_from_bindir}\"")
  endif()
endforeach()

install(TARGETS nestanova nestanova-summary RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual pages name the installed folders; they are installed
# compressed, as Debian keeps them.
file(GLOB_RECURSE version_headers ${CMAKE_SOURCE_DIR}/src/summary/*.h)
foreach(header IN LISTS version_headers)
  file(STRINGS ${header} version_line REGEX "ProgramVersion = \"[^\"]+\"")
  if(version_line)
    string(REGEX REPLACE ".*ProgramVersion = \"([^\"]+)\".*" "\\1" NESTANOVA_VERSION "${version_line}")
  endif()
endforeach()
if(NOT NESTANOVA_VERSION)
  message(FATAL_ERROR "the version of nestanova-summary (ProgramVersion) is not found under src/summary")
endif()
set(VERSION ${NESTANOVA_VERSION})
set(DOCDIR ${CMAKE_INSTALL_FULL_DOCDIR})
set(VALIDATIONDIR ${NESTANOVA_VALIDATION_FULL_DIR})
set(manual_pages)
foreach(page nestanova.1 nestanova-summary.1)
  configure_file(${CMAKE_SOURCE_DIR}/doc/man/${page} ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
    COMMAND gzip -9 -n -f -k ${page}
    DEPENDS ${CMAKE_BINARY_DIR}/man/${page}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/man VERBATIM)
  list(APPEND manual_pages ${CMAKE_BINARY_DIR}/man/${page}.gz)
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${manual_pages})
install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/validation/ DESTINATION ${NESTANOVA_VALIDATION_INSTALL_DIR})
# The sample data without the report that `make run` leaves beside it.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${NESTANOVA_EXAMPLES_INSTALL_DIR}
        PATTERN validation EXCLUDE PATTERN results.lis EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/nestanova-summary.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME nestanova-summary)

# The Debian package: it installs where the build was configured to
# (`make package` configures for /usr), its binaries stripped, and depends
# on the packages of the shared libraries they link, as dpkg-shlibdeps
# finds them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nestanova)
set(CPACK_PACKAGE_VERSION ${NESTANOVA_VERSION})
set(CPACK_PACKAGE_CONTACT "nestanova maintainers <nestanova@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "classical and robust nested ANOVA for duplicate-sampling experiments")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "nestanova splits each element of a balanced, fully nested duplicate-sampling\n"
  "experiment into its geochem, sampling and analysis variance, by the classical\n"
  "and by a robust analysis, and writes the report results.lis.\n"
  "nestanova-summary analyses every element of a lab's CSV or TSV table in one\n"
  "run, adds the measurement uncertainty, writes CSV, JSON, a table or an HTML\n"
  "report, and validates itself against published figures.")
string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

include(CPack)
