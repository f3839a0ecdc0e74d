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

#include "anova/design.h"
#include "summary/input/table_reader.h"

namespace nestanova::summary {

/// How the results are written to the standard output.
enum class OutputFormat { csv, json, table, html, svg };

/// How the data file is read: as a table, or by nestanova's raw-data rules.
enum class InputFormat { automatic, csv, tsv, raw };

/// The program's name, as it introduces every message it writes.
inline constexpr std::string_view ProgramName = "nestanova-summary";
inline constexpr std::string_view ProgramVersion = "1.0.0";

/// Everything a run of the summary needs to know.
struct SummaryOptions {
  Design design;                   ///< sizes ≥ 1; `elements` is 0 when the file is read to its end
  bool designGiven = false;        ///< --design was given (a table's header gives the design otherwise)
  std::vector<std::string> names;  ///< element names, in element order; may be shorter than the elements
  OutputFormat format = OutputFormat::csv;
  double coverage = 2.0;           ///< K of U = K × measurement sigma, 0 < K ≤ 100
  // The uncertainty statement.
  bool coverageFromFreedom = false;  ///< --coverage t: k from the Student t distribution
  double confidence = 95.0;          ///< percent, 0 < P < 100: of k and of the classical intervals
  bool logScale = false;             ///< analyse ln x
  bool outliers = false;             ///< list the down-weighted values in the table
  double fitMax = 20.0;              ///< percent of the total variance, 0 < P ≤ 100
  std::optional<double> targetU;     ///< percent, above 0
  int32_t resamples = 0;           ///< bootstrap resamplings of the sites; 0 = no bootstrap
  uint64_t seed = 1;
  int32_t threads = 0;             ///< threads that analyse; 0 = one per core the run may use
  std::string dataFile;

  // Tabular input: --input, --decimal-comma, --below-limit, --element-column, --columns.
  InputFormat input = InputFormat::automatic;
  bool decimalComma = false;
  BelowLimit belowLimit = BelowLimit::error;
  std::string elementColumn;
  LongColumns columns;

  // The HTML report and its charts: --unit, --element.
  std::string unit;          ///< of the values, for axes and headings; may be empty
  int32_t chartElement = 0;  ///< the element whose chart --format svg writes (1-based)
};

/// The complaint when the design is neither given nor in the file.
inline constexpr std::string_view DesignRequired =
    "--design is required for a raw-data file; a table (--input csv or tsv) gives it by its header";

/// "3x2x2" -> {3, 2, 2}; every size at least 1, and the number of values
/// of one element must fit a 32-bit count; `elements` stays 0.
std::optional<Design> parseDesign(std::string_view text);
/// The design as --design takes it: {12, 2, 2} -> "12x2x2".
std::string designText(const Design& design);
/// "Cu,Zn,Pb" -> {"Cu", "Zn", "Pb"}; no name may be empty.
std::optional<std::vector<std::string>> parseNames(std::string_view text);
/// A coverage factor K, 0 < K <= 100: "2" -> 2.0, "0" -> nothing.
std::optional<double> parseCoverage(std::string_view text);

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
