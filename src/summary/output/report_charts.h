// The charts of one element of a report, as the chart inputs that draw
// them. Labels follow the element's name and the unit:
//   element 2 named Zn, unit ppm -> title "Element 2 (Zn)", values "Zn (ppm)",
//                                   sigmas "sigma of Zn (ppm)"
//   element 1, no name, no unit  -> title "Element 1", values "value", sigmas "sigma"
//   --log, Zn, ppm               -> the values drawn as ln x: "ln of Zn (ppm)", "sigma of ln Zn"
// The share bars are robust first, then classical; the sigma chart is there
// only with --bootstrap.
#pragma once

#include <optional>
#include <string>

#include "summary/output/duplicate_chart.h"
#include "summary/output/render.h"
#include "summary/output/share_bar.h"
#include "summary/output/sigma_interval_chart.h"

namespace nestanova::summary {

/// "Element 2 (Zn)" or "Element 1".
std::string elementTitle(const ElementReport& element);

DuplicateChartInput duplicateChartInput(const SummaryReport& report, const ElementReport& element);
VarianceShareInput varianceShareInput(const ElementReport& element);
/// Nothing without --bootstrap.
std::optional<SigmaIntervalInput> sigmaIntervalInput(const SummaryReport& report, const ElementReport& element);

}  // namespace nestanova::summary
