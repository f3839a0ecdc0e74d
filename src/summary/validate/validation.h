// The validation of nestanova-summary against published figures. A folder
// holds data sets, each two files: NAME.expected (expected_figures.h) and
// its data, NAME.csv or NAME.dat. Each data file goes through the same run
// as `nestanova-summary DATAFILE` (summary_run.h), and each expected figure
// is compared with ours at the digits it was published with
// (published_digits.h).
//
// Ours is the stored single-precision figure of the analyses, or, for the
// relative figures, a double derived from the stored figures of the same
// method (k is the coverage of the data set):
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

/// One expected figure and ours.
struct FigureCheck {
  ExpectedFigure expected;
  std::optional<double> ours;  ///< the exact value compared; empty when we have no such figure
  std::string oursText;        ///< its shortest text, at the precision it is stored with
  Comparison comparison;
  std::string problem;         ///< why `ours` is empty
  bool passed() const { return ours.has_value() && comparison.agrees; }
};

/// One data set: its files, what its expected figures say, and every figure.
struct DataSetCheck {
  std::string name;        ///< NAME of NAME.expected
  std::string dataFile;    ///< NAME.csv or NAME.dat; empty when there is none
  ExpectedFigures expected;  ///< title, sources, design and coverage (figures are in `figures`)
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

/// The counts of a run. A data set that could not be run fails as a whole;
/// the run passes only when it holds a data set and nothing failed.
struct ValidationTally {
  int dataSets = 0;
  int unusable = 0;  ///< data sets that could not be run
  int figures = 0;
  int passed = 0;
  int narrowed = 0;  ///< of the passed: at a stated number of digits
  int failed = 0;
  bool allPassed() const { return dataSets > 0 && unusable == 0 && failed == 0; }
};
ValidationTally tally(const ValidationRun& run);

/// Runs every data set of `directory`. A folder that cannot be read gives
/// a run without data sets.
ValidationRun validateDirectory(const std::filesystem::path& directory);

/// One data set: the expected figures at `expectedFile` against its data file.
DataSetCheck validateDataSet(const std::filesystem::path& expectedFile);

}  // namespace nestanova::summary
