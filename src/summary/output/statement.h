// The uncertainty statement of one element for people, shared by the table
// format and the HTML report so that both say the same:
//   rows      every figure of the table of figures that has a label under
//             the run's settings, by both methods
//   verdict   the two checks, fitness for purpose and (with --target-u) the
//             target, each passed or failed, and one overall word that
//             follows from them, by the method the statement is made of
//   sentence  one sentence to paste into a report:
//     Cu: the measurement uncertainty (sampling and analysis) is U′ = 13.0 %
//     (k = 2), of which sampling contributes 74 % of the variance; robust
//     ANOVA of 12 duplicated sites; fit for purpose (measurement variance
//     2.10 % of the total, limit 20 %).
//   listed    the down-weighted values worth a look: those whose residual
//             lies beyond --outliers-beyond robust sigmas, largest first
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "summary/model/element_report.h"
#include "summary/model/figure_table.h"

namespace nestanova::summary {

/// One line of an element's statement: a figure and its value by each
/// method (nothing where the figure does not apply to the method).
struct FigureRow {
  const Figure* figure;
  std::string label;
  std::optional<FigureValue> classical, robust;
};

/// Every figure of the table of figures with a label under the run's
/// settings that applies to either method, in the table's order.
std::vector<FigureRow> figureRows(const SummaryReport& report, const ElementReport& element);

/// Whether the statement of `element` is made of its robust figures: when
/// they were judged, or when the classical ones were not either.
bool statedByRobust(const ElementReport& element);

/// One check of the verdict.
struct Check {
  std::string name;           ///< "fitness for purpose", "target"
  std::optional<bool> passed; ///< empty: could not be judged
  std::string detail;         ///< "measurement variance 2.10 % of the total, limit 20 %"
};

/// The verdict of one element: its checks and the one word they give.
struct ElementVerdict {
  bool robust = true;         ///< by the robust figures (else the classical)
  std::vector<Check> checks;  ///< fitness first, then the target when there is one
  std::string outcome;        ///< "passes every check", "fails: target", "not judged"
  std::string improveFirst;   ///< "improve sampling first (74 % of the measurement variance)", or empty
  /// "passes every check (fitness for purpose: passed, measurement ...; ...)"
  std::string text() const;
};

ElementVerdict elementVerdict(const SummaryReport& report, const ElementReport& element);

/// The statement sentence of `element` (see above and README).
std::string statementSentence(const SummaryReport& report, const ElementReport& element);

/// The down-weighted values that a reader is shown: those whose residual
/// lies beyond `report.outliersBeyond` robust sigmas in size (all of them
/// at 0; a residual that could not be had counts as beyond), largest
/// first, each with its place in `element.downWeighted`; and how many
/// more the analysis down-weighted.
struct ListedValues {
  std::vector<size_t> listed;
  size_t rest = 0;
};

ListedValues listedDownWeighted(const SummaryReport& report, const ElementReport& element);

/// A down-weighted value in the data's units: as it is, or exp of it on
/// the log scale (where the analysis worked on ln x).
double inDataUnits(const SummaryReport& report, double value);

/// "site 8, sample 2, analysis 2" (the site by its label).
std::string downWeightedPlace(const ElementReport& element, const DownWeightedValue& value);

/// What a value of `level` is: "analysis", "sample mean", "site mean".
const char* downWeightedKind(Level level);

}  // namespace nestanova::summary
