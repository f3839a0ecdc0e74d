// The three text formats of nestanova-summary. CSV and JSON write every
// number with the shortest decimal text that reads back to the same value
// (std::to_chars): single precision for the analyses' figures, double for
// the derived measurement figures. The table, meant for people, rounds that
// text to five significant digits (significant_digits.h). An empty figure
// is an empty CSV field, a JSON null and a "-" in the table.
//   7.4161983f  -> "7.4161983"     18.0f -> "18"     1e30f -> "1e+30"
//   csv:   1,Cu,classical,18,6.78233,...,true,,,,      (no clipped counts for classical)
//   json:  "sigma": {"geochem": 6.78233, ...}
//   table: sigma geochem       6.7823      7.6869
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anova/design.h"
#include "summary/figures/bootstrap.h"
#include "summary/figures/down_weighted.h"
#include "summary/figures/fitness.h"
#include "summary/output/duplicate_chart.h"
#include "summary/figures/element_figures.h"

namespace nestanova::summary {

/// Everything nestanova-summary says about one element.
struct ElementReport {
  int32_t element = 0;  ///< 1-based
  std::string name;     ///< empty when neither the file nor --names gave one
  std::vector<std::string> sites;  ///< the labels of the sites analysed, in file order
  bool balanced = true;            ///< false: classical for unequal replication, robust empty
  MethodSummary classical, robust;
  std::optional<BootstrapIntervals> intervals;  ///< with --bootstrap only
  std::vector<DownWeightedValue> downWeighted;  ///< geochem, sampling, analysis
  std::vector<std::string> warnings;
  FitnessVerdict classicalFitness, robustFitness;
  /// The values of every site of the file as the analysis took them (with
  /// --log their logarithms), for the charts (html and svg formats only).
  std::vector<SiteData> values;
};

/// The whole output of a run.
struct SummaryReport {
  Design design;  ///< sites: the most sites of any element
  std::string file;
  std::string inputFormat;            ///< "csv", "tsv" or "raw"
  std::vector<std::string> warnings;  ///< of the reading, FILE:LINE:COLUMN first
  double coverage = 2.0;
  bool coverageFromFreedom = false;  ///< k from the Student t distribution, per element and method
  double confidence = 95.0;          ///< percent
  bool logScale = false;
  bool outliers = false;             ///< the table lists the down-weighted values
  double fitMax = 20.0;
  std::optional<double> targetU;
  int32_t resamples = 0;  ///< 0: no bootstrap
  uint64_t seed = 1;
  std::vector<ElementReport> elements;
  // What the HTML report's header says of the run.
  std::string unit;                    ///< of the values, from --unit; may be empty
  std::vector<std::string> arguments;  ///< the command line after the program name
  std::string date;                    ///< "2026-12-22 06:40 UTC"
};

/// The confidence, in percent, of the bootstrap's percentile intervals.
inline constexpr double BootstrapConfidence = 95.0;

/// The label of site `site` (1-based) of the sites an element's analysis
/// used; its number when there is no such site.
std::string siteLabel(const ElementReport& element, int32_t site);

/// The shortest text that reads back to `value`.
///   0.1f -> "0.1"    16777216.0f -> "16777216"    0x1p-126f -> "1.1754944e-38"
std::string shortest(float value);
std::string shortest(double value);

/// A CSV field: as it is, or quoted (its quotes doubled) when it holds a
/// comma, a quote or a line end.
std::string csvField(std::string_view text);
/// One CSV line of `fields`, ended by a line feed, appended to `out`.
void csvLine(std::string& out, const std::vector<std::string>& fields);
/// A JSON string: "a\"b" for a"b; control characters as \u00XX.
std::string jsonString(std::string_view text);
/// A JSON array of strings: ["a", "b"]; [] when there are none.
std::string jsonStrings(const std::vector<std::string>& texts);
/// `text` followed by blanks to `width` characters ("ab", 4 -> "ab  ").
std::string padRight(const std::string& text, size_t width);

/// Comma-separated values: a header line, then one line per element and
/// method (classical first); lines end with a line feed; a field holding a
/// comma, a quote or a line end is quoted, its quotes doubled. The last
/// columns are the labels of the sites analysed ("A; B; C"), the input
/// format and the notes.
std::string renderCsv(const SummaryReport& report);

/// One JSON document, indented by two blanks, ended by a line feed.
std::string renderJson(const SummaryReport& report);

/// An aligned table per element, classical and robust side by side.
std::string renderTable(const SummaryReport& report);

}  // namespace nestanova::summary
