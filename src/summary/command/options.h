// The command line of nestanova-summary.
//
//   nestanova-summary [--design SITESxSAMPLESxANALYSES] [--elements N]
//                     [--names Cu,Zn,Pb] [--format csv|json|table|html]
//                     [--coverage K|t] [--confidence P] [--log] [--outliers]
//                     [--fit-max P] [--target-u P] [--bootstrap N [--seed S]] [--threads N]
//                     [--input csv|tsv|raw] [--decimal-comma]
//                     [--below-limit half|limit|drop] [--element-column NAME]
//                     [--columns ROLE=NAME,...] [--unit ppm]
//                     [--format svg --element N] DATAFILE
//
// Every option is written as "--name value" or "--name=value"; "--" ends
// the options, so that a data file whose name begins with "-" can be named.
// Each option is one entry of the table in options.cc: its name, how it
// takes its value, how it fits with the others (an option it needs, for
// tables only, the row layout it chooses) and its lines of --help; the
// parser, the conflicts and --help are all read from that table.
//   --design 3x2x2 f.dat              -> sites 3, samples 2, analyses 2, csv, K = 2
//   --design=2x2x2 --format=json f    -> json
//   --design 2x2x2 --bootstrap 500 f  -> 500 resamples, seed 1
//   --design 2x2 f.dat                -> error "--design needs SITESxSAMPLESxANALYSES, not '2x2'"
//   --design 0x2x2 f.dat              -> error (every size is at least 1)
//   --seed 5 --design 2x2x2 f.dat     -> error "--seed needs --bootstrap"
//   --threads 4 --design 2x2x2 f.dat  -> 4 threads (the output is the same for any number)
//   lab.csv                           -> the design from the table's header
//   --input raw f.txt                 -> error "--design is required ..."
//   --columns site=Target,value=Result lab.csv   -> long layout, those two columns renamed
//   --decimal-comma --below-limit half lab.csv  -> "3,14" is 3.14, "<0.5" is 0.25
//   --coverage t --confidence 99 ...  -> k from the degrees of freedom, at 99 %
//   --log=yes ...                     -> error "--log takes no value"
//   --design 2x2x2 --format svg f.dat -> error "--format svg needs --element N"
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "summary/run/summary_options.h"

namespace nestanova::summary {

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
