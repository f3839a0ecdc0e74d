// Everything a run of nestanova-summary is asked to do: what to read (the
// data file and how, input/data_reader.h), which figures to form and how
// to write them. The command line fills it (command/options.h); so does
// each data set of a validation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "summary/input/data_reader.h"

namespace nestanova::summary {

/// How the results are written.
enum class OutputFormat { csv, json, table, html, svg };

/// The chart that --format svg writes: the values by site, or the
/// differences of each site's duplicate samples.
enum class ChartKind { duplicates, differences };

struct SummaryOptions : ReadOptions {
  OutputFormat format = OutputFormat::csv;
  double coverage = 2.0;           ///< K of U = K × measurement sigma, 0 < K ≤ 100
  // The uncertainty statement.
  bool coverageFromFreedom = false;  ///< --coverage t: k from the Student t distribution
  double confidence = 95.0;          ///< percent, 0 < P < 100: of k and of the classical intervals
  bool logScale = false;             ///< analyse ln x
  bool outliers = false;             ///< list the down-weighted values in the table
  double outliersBeyond = 2.0;       ///< list those beyond this many robust sigmas; 0: all
  double fitMax = 20.0;              ///< percent of the total variance, 0 < P ≤ 100
  std::optional<double> targetU;     ///< percent, above 0
  int32_t resamples = 0;           ///< bootstrap resamplings of the sites; 0 = no bootstrap
  uint64_t seed = 1;
  int32_t threads = 0;             ///< threads that analyse; 0 = one per core the run may use

  // The HTML report and its charts: --unit, --element.
  std::string unit;          ///< of the values, for axes and headings; may be empty
  int32_t chartElement = 0;  ///< the element whose chart --format svg writes (1-based)
  std::string chartElementName;  ///< or its name, when --element gave one
  ChartKind chart = ChartKind::duplicates;  ///< the chart --format svg writes

  /// -o/--output: the file the output replaces once it is whole; empty for
  /// the standard output.
  std::string outputFile;
};

}  // namespace nestanova::summary
