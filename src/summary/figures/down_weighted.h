// The values that the final Huber pass of each level of the robust analysis
// down-weighted: those whose residual from their group's location lay
// beyond the pass's bound, so that only the bound entered the estimate.
//
// A level's values are what its iteration worked on, as the Workspace holds
// them after robustAnova: the observations at the analysis level, the robust
// sample means at the sampling level, the robust site means at the geochem
// level. The residual is told in units of the level's final robust scale:
//   examples/outlier.dat (3x2x2), the outlier 61 at site 3, sample 2:
//     analysis  site 3  sample 2  analysis 1  value 19  residual −10.33 (−21 ÷ 2.0323691)
//     analysis  site 3  sample 2  analysis 2  value 61  residual +10.33
//   every value of a sample equal to its mean: nothing is listed
// A final scale of 0 gives a residual of ±infinity.
#pragma once

#include <cstdint>
#include <vector>

#include "anova/anova.h"
#include "anova/workspace.h"
#include "summary/model/method_figures.h"

namespace nestanova::summary {

/// The down-weighted values of the element whose robust analysis left its
/// level values in `ws` and its final passes in `trace`: geochem first, then
/// sampling, then analysis, each in site, sample, analysis order.
std::vector<DownWeightedValue> downWeightedValues(const Design& design, Workspace& ws, const RobustTrace& trace);

}  // namespace nestanova::summary
