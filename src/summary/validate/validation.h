// The validation of nestanova-summary against published and independently
// computed figures. A folder holds data sets, each two files: NAME.expected
// (expected_figures.h) and its data, NAME.csv or NAME.dat (or the file its
// data: line names). Each data file goes through the same run
// as `nestanova-summary DATAFILE` (summary_run.h), and each expected figure
// is compared with ours at the digits it was published with
// (published_digits.h).
//
// Each data set is run with the settings its expected figures state
// (decimal comma, thousands, missing-cell texts, below-limit handling and
// detection limits, log scale, coverage, confidence, bootstrap and seed,
// arithmetic), and each figure ends in a status: pass, pass at the stated
// digits, or fail. Ours is the figure as the table of
// figures reads it for the outputs: a stored figure of the analyses, or,
// for the relative figures, one derived from them (k is the coverage of
// the data set):
//   rsd_X             = 100 × sigma_X ÷ |mean|              X geochem, sampling, analysis
//   U_percent_X       = 100 × (k × sigma_X) ÷ |mean|        X sampling, analysis
//   U_percent         = U% of the summary: 100 × (k × √(sigma_sampling² + sigma_analysis²)) ÷ |mean|
// Each is read by the table of figures (model/figure_table.h), as every
// output reads it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "anova/design.h"
#include "summary/validate/expected_figures.h"
#include "summary/validate/published_digits.h"

namespace nestanova::summary {

/// What became of one figure: it agrees at the digits it was published
/// with, it agrees only at the number of digits its expected figures state
/// (with their reason), or it fails.
enum class FigureStatus { pass, passAtDigits, fail };

/// One expected figure and ours.
struct FigureCheck {
  ExpectedFigure expected;
  std::optional<double> ours;  ///< the exact value compared; empty when we have no such figure
  std::string oursText;        ///< its shortest text, at the precision it is stored with
  Comparison comparison;
  std::string problem;         ///< why `ours` is empty
  bool passed() const { return ours.has_value() && comparison.agrees; }
  FigureStatus status() const {
    if (!passed()) return FigureStatus::fail;
    return expected.agreement.significant > 0 ? FigureStatus::passAtDigits : FigureStatus::pass;
  }
};

/// "pass", "pass at 6 digits", "FAIL".
std::string statusText(const FigureCheck& check);

/// One data set: its files, what its expected figures say, and every figure.
struct DataSetCheck {
  std::string name;        ///< NAME of NAME.expected
  std::string expectedFile;  ///< NAME.expected
  std::string expectedSha256;  ///< of its bytes; empty when it cannot be read
  std::string dataFile;    ///< NAME.csv or NAME.dat; empty when there is none
  std::string dataSha256;  ///< of the data file's bytes as they were read; empty without one
  ExpectedFigures expected;  ///< title, kind, sources, design and settings (figures are in `figures`)
  bool expectedRead = false;  ///< the expected figures were read: `expected` holds what they say
  Design design;           ///< the design of the run (sites 0 before there is one)
  int32_t elements = 0;    ///< the elements the data file holds
  std::string error;       ///< the data set could not be run: why
  std::vector<std::string> warnings;  ///< what the reader warned of in a run that went through
  std::vector<FigureCheck> figures;
};

/// Every data set of a folder, in the order of their names.
struct ValidationRun {
  std::string directory;  ///< as an absolute path
  std::vector<DataSetCheck> dataSets;
};

/// The counts of a run, or of the data sets of one kind. A data set that
/// could not be run fails as a whole; the run passes only when it holds a
/// data set and nothing failed.
struct ValidationTally {
  int dataSets = 0;
  int unusable = 0;  ///< data sets that could not be run
  int figures = 0;
  int passed = 0;    ///< at the published digits
  int narrowed = 0;  ///< passed at a stated number of digits (not among `passed`)
  int failed = 0;
  bool allPassed() const { return dataSets > 0 && unusable == 0 && failed == 0; }
};
ValidationTally tally(const ValidationRun& run);
/// The counts of the data sets of one kind; nothing: of those whose
/// expected figures could not be read (and so have no kind).
ValidationTally tally(const ValidationRun& run, std::optional<SetKind> kind);

/// Runs every data set of `directory`. A folder that cannot be read gives
/// a run without data sets.
ValidationRun validateDirectory(const std::filesystem::path& directory);

/// One data set: the expected figures at `expectedFile` against its data file.
DataSetCheck validateDataSet(const std::filesystem::path& expectedFile);

}  // namespace nestanova::summary
