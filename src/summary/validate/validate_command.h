// nestanova-summary validate [--format table|csv|json|html] [DIR]: every
// data set of DIR (by default the bundled examples/validation) against its
// published figures, and the certificate of the run on the standard output.
#pragma once

#include <filesystem>
#include <ostream>
#include <span>
#include <string_view>

namespace nestanova::summary {

/// The bundled data sets: those installed with the binary
/// (installed_data.h), else examples/validation beside the folder of the
/// binary (a build folder in the source tree), else in the source folder
/// that the build was configured from. Empty when none exists.
///   /usr/bin/nestanova-summary             -> /usr/share/nestanova/validation
///   /src/nestanova/build/nestanova-summary -> /src/nestanova/examples/validation
std::filesystem::path bundledValidationDirectory();

/// Runs `validate` for the arguments after the word "validate"; the status
/// is ExitStatus::done only when every figure passed, notValidated when a
/// figure failed, a data set could not be run or there was none, and
/// commandLine for a bad command line.
///   (none)                   -> table of the bundled data sets; 0 when all pass
///   --format html my/sets    -> the HTML certificate of my/sets
///   --format pdf             -> err "nestanova-summary: validate: --format needs table, csv, json or html, not 'pdf'" ..., 2
///   none/such                -> err "nestanova-summary: validate: 'none/such' is not a folder", 2
int runValidateCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

/// The text of `validate --help`, ended by a line feed.
std::string validateUsageText();

}  // namespace nestanova::summary
