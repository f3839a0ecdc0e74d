// The table of the figures that nestanova-summary reports for each method
// of an element. Each figure is declared once, with everything the outputs
// and the validation need of it: its id (the name the expected figures of a
// validation data set give it), its CSV column, its path in the JSON
// object of the method, its label for people, its unit, the methods and
// settings it exists for, and how it is read from the element's figures.
// CSV, JSON, the table, the HTML report and the validation all walk this
// table, so that adding a figure is one entry here plus its computation.
//
//   id               CSV column        JSON                      label
//   sigma_geochem    sigma_geochem     sigma.geochem             sigma geochem
//   U_percent        U_percent         measurement.U_percent     U %
//   u_rel_sampling   u_rel_sampling    log.u_rel_percent.sampling  u' % sampling   (--log only)
//   geometric_mean   geometric_mean    log.geometric_mean        geometric mean  (--log only: exp of the mean)
//   ss_geochem       -                 -                         -   (published figures only)
//
// U % (U_percent and its levels) is the expanded uncertainty relative to the
// mean; u' (u_rel) is the relative standard uncertainty of the log scale.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "summary/model/element_report.h"

namespace nestanova::summary {

/// A figure's value: empty (the figure could not be had), a stored
/// single-precision value, a double derived from them, yes or no, a count,
/// a word, or an interval of either precision.
using FigureValue = std::variant<std::monostate, float, double, bool, int64_t, std::string, std::pair<float, float>,
                                 std::pair<double, double>>;

/// One method's figures of one element of a run, where a figure is read.
struct FigureSource {
  const SummaryReport& report;
  const ElementReport& element;
  bool robust = false;
  const MethodSummary& method() const { return robust ? element.robust : element.classical; }
};

/// What a figure is told in, and so how it is written: numbers (of the
/// values, in percent or pure numbers) with every digit in CSV and JSON and five
/// for people; counts whole; yes/no as true/false; a word as it is; an
/// interval (of the values) as its low and high end.
enum class FigureUnit { ofValues, percent, pure, count, yesNo, word, range };

/// The methods a figure is given for.
enum class FigureMethods { both, classical, robust };

/// The settings of a run under which a figure exists at all.
/// (withBootstrap: with --bootstrap, in double arithmetic.)
enum class FigureExists { always, withLogScale, withTarget, withBootstrap };

/// How the label for people is formed from the settings of the run.
enum class LabelRule {
  asIs,           ///< the label as it is
  withStudentT,   ///< only with --coverage t, as it is
  coverageOrigin, ///< with where k came from: "k (given)", "k (t, 95 %)"
  target,         ///< with the target: "meets the target U % ≤ 30"
  coverage,       ///< "U (K = 2)" with a fixed K, "U" with --coverage t
  confidences,    ///< the confidences first: "95 % sigma geochem", "99 % | 95 % sigma geochem"
};

struct Figure {
  std::string_view id;     ///< the figure's name: its CSV column unless it has none, and in expected figures
  std::string_view csv;    ///< the CSV column; for an interval the stem of its _low and _high columns; empty: none
  std::string_view json;   ///< the path in the method's JSON object, "sigma.geochem"; empty: none
  std::string_view label;  ///< for people (table and HTML report); empty: none
  LabelRule labelRule;
  FigureUnit unit;
  FigureMethods methods;
  FigureExists exists;
  /// The figure of `source`; nothing where it does not apply to it (an
  /// interval without its resamples, a count the analysis did not keep).
  std::optional<FigureValue> (*read)(const FigureSource& source);
};

/// Every figure, in the order of the CSV columns, the JSON keys and the
/// table's rows.
std::span<const Figure> figureTable();

/// The figure of that id, or null.
const Figure* figureById(std::string_view id);

/// Whether the figure exists under the settings of `report`.
bool figureExists(const Figure& figure, const SummaryReport& report);

/// The figure's value for `source`; nothing where it does not apply to the
/// method, to the settings of the run or to the element.
std::optional<FigureValue> figureValue(const Figure& figure, const FigureSource& source);

/// The label for people under the settings of `report` (and, for the
/// confidences of an interval, of `element`); empty when the figure has no
/// label there.
std::string figureLabel(const Figure& figure, const SummaryReport& report, const ElementReport& element);

/// The name of a level, as the outputs write it: "geochem", "sampling", "analysis".
const char* levelName(Level level);

}  // namespace nestanova::summary
