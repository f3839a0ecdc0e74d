// The whole run of nestanova-summary, from the command line to the output.
#pragma once

#include <ostream>
#include <span>
#include <string_view>

namespace nestanova::summary {

/// Runs the summary for the arguments after the program name: the results
/// go to `out` only when the whole file has been read and analysed; the one
/// message of a failure goes to `err`, introduced by the program's name or,
/// for a bad data file, by its name, line and column. Returns the status.
/// The word "validate" first hands the rest to runValidateCommand
/// (validate_command.h).
///   --version                -> out "nestanova-summary 1.0.0\n", 0
///   --design 2x2x2 none.dat  -> err "nestanova-summary: none.dat: No such file or directory\n", 1
///   --frobnicate             -> err "nestanova-summary: unknown option '--frobnicate'\n"
///                                   "Try 'nestanova-summary --help' for more information.\n", 2
int runSummaryCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace nestanova::summary
