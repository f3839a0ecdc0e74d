// The three output formats of nestanova-summary. Every number is written
// with the shortest decimal text that reads back to the same value
// (std::to_chars): single precision for the analyses' figures, double for
// the derived measurement figures. An empty figure is an empty CSV field, a
// JSON null and a "-" in the table.
//   7.4161983f  -> "7.4161983"     18.0f -> "18"     1e30f -> "1e+30"
//   csv:   1,Cu,classical,18,6.78233,...,true,,,,      (no clipped counts for classical)
//   json:  "sigma": {"geochem": 6.78233, ...}
//   table: sigma geochem        6.78233     7.687...
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "anova/design.h"
#include "summary/bootstrap.h"
#include "summary/summary.h"

namespace nestanova::summary {

/// Everything nestanova-summary says about one element.
struct ElementReport {
  int32_t element = 0;  ///< 1-based
  std::string name;     ///< empty when --names gave none
  MethodSummary classical, robust;
  std::optional<BootstrapIntervals> intervals;  ///< with --bootstrap only
};

/// The whole output of a run.
struct SummaryReport {
  Design design;
  double coverage = 2.0;
  int32_t resamples = 0;  ///< 0: no bootstrap
  uint64_t seed = 1;
  std::vector<ElementReport> elements;
};

/// The shortest text that reads back to `value`.
///   0.1f -> "0.1"    16777216.0f -> "16777216"    0x1p-126f -> "1.1754944e-38"
std::string shortest(float value);
std::string shortest(double value);

/// Comma-separated values: a header line, then one line per element and
/// method (classical first); lines end with a line feed; a field holding a
/// comma, a quote or a line end is quoted, its quotes doubled.
std::string renderCsv(const SummaryReport& report);

/// One JSON document, indented by two blanks, ended by a line feed.
std::string renderJson(const SummaryReport& report);

/// An aligned table per element, classical and robust side by side.
std::string renderTable(const SummaryReport& report);

}  // namespace nestanova::summary
