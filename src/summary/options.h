// The command line of nestanova-summary.
//
//   nestanova-summary --design SITESxSAMPLESxANALYSES [--elements N]
//                     [--names Cu,Zn,Pb] [--format csv|json|table]
//                     [--coverage K] [--bootstrap N [--seed S]] [--threads N]
//                     DATAFILE
//
// Every option is written as "--name value" or "--name=value"; "--" ends
// the options, so that a data file whose name begins with "-" can be named.
//   --design 3x2x2 f.dat              -> sites 3, samples 2, analyses 2, csv, K = 2
//   --design=2x2x2 --format=json f    -> json
//   --design 2x2x2 --bootstrap 500 f  -> 500 resamples, seed 1
//   --design 2x2 f.dat                -> error "--design needs SITESxSAMPLESxANALYSES, not '2x2'"
//   --design 0x2x2 f.dat              -> error (every size is at least 1)
//   --seed 5 --design 2x2x2 f.dat     -> error "--seed needs --bootstrap"
//   --threads 4 --design 2x2x2 f.dat  -> 4 threads (the output is the same for any number)
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "anova/design.h"

namespace nestanova::summary {

/// How the results are written to the standard output.
enum class OutputFormat { csv, json, table };

/// The program's name, as it introduces every message it writes.
inline constexpr std::string_view ProgramName = "nestanova-summary";
inline constexpr std::string_view ProgramVersion = "1.0.0";

/// Everything a run of the summary needs to know.
struct SummaryOptions {
  Design design;                   ///< sizes ≥ 1; `elements` is 0 when the file is read to its end
  std::vector<std::string> names;  ///< element names, in element order; may be shorter than the elements
  OutputFormat format = OutputFormat::csv;
  double coverage = 2.0;           ///< K of U = K × measurement sigma, 0 < K ≤ 100
  int32_t resamples = 0;           ///< bootstrap resamplings of the sites; 0 = no bootstrap
  uint64_t seed = 1;
  int32_t threads = 0;             ///< threads that analyse; 0 = one per core the run may use
  std::string dataFile;
};

/// What the command line asks for.
struct ParsedCommandLine {
  enum class Action { run, help, version, error };
  Action action = Action::error;
  SummaryOptions options;  ///< meaningful when action is run
  std::string error;       ///< the complaint, without the program name, when action is error
};

/// Reads the arguments after the program name. --help and --version win
/// over everything else on the line, even over errors.
ParsedCommandLine parseCommandLine(std::span<const std::string_view> args);

/// The text of --help, ended by a line feed.
std::string usageText();

}  // namespace nestanova::summary
