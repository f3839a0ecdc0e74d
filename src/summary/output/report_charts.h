// The charts of one element of a report, as the chart inputs that draw
// them. Labels follow the element's name and the unit:
//   element 2 named Zn, unit ppm -> title "Element 2 (Zn)", values "Zn (ppm)",
//                                   sigmas "sigma of Zn (ppm)"
//   element 1, no name, no unit  -> title "Element 1", values "value", sigmas "sigma"
//   --log, Zn, ppm               -> the values drawn as ln x on a log axis: "Zn (ppm), log scale",
//                                   "sigma of ln Zn"
// The share bars are robust first, then classical; the sigma chart is there
// only with --bootstrap.
#pragma once

#include <optional>
#include <string>

#include "summary/output/difference_chart.h"
#include "summary/output/duplicate_chart.h"
#include "summary/output/render.h"
#include "summary/output/share_bar.h"
#include "summary/output/sigma_interval_chart.h"
#include "summary/output/statement.h"

namespace nestanova::summary {

/// "Element 2 (Zn)" or "Element 1".
std::string elementTitle(const ElementReport& element);

/// The duplicate chart, each value of `shown` numbered by its place there.
DuplicateChartInput duplicateChartInput(const SummaryReport& report, const ElementReport& element,
                                        const ListedValues& shown);
/// Nothing for a design of one sample per site.
std::optional<DifferenceChartInput> differenceChartInput(const SummaryReport& report, const ElementReport& element);
VarianceShareInput varianceShareInput(const SummaryReport& report, const ElementReport& element);
/// Nothing without --bootstrap.
std::optional<SigmaIntervalInput> sigmaIntervalInput(const SummaryReport& report, const ElementReport& element);

}  // namespace nestanova::summary
