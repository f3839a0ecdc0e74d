// The figures of one method of an element analysed in double (the
// classical analysis for any replication, or the robust nested analysis):
// the mean, the sigma values as the square roots of the variance
// components, their percent shares, the total sigma, the mean squares, and
// the measurement figures derived from them. A level without degrees of
// freedom leaves its mean square empty, and a note says why:
//   one site                   "geochem mean square: no degrees of freedom (one site)"
//   no site with two samples   "sampling mean square: no degrees of freedom (no site has two samples)"
//   no sample with two values  "analysis mean square: no degrees of freedom (no sample has two values)"
// With one analysis per sample the geochem sigma is still there (its
// component needs no analysis mean square, nested_components.h); the total
// sigma and the shares need all three components.
#pragma once

#include <string>
#include <vector>

#include "summary/figures/coverage.h"
#include "summary/figures/element_figures.h"
#include "summary/figures/nested_components.h"

namespace nestanova::summary {

/// The notes of the levels of `freedom` that have none, in the order
/// geochem, sampling, analysis.
std::vector<std::string> levelsWithoutFreedom(const NestedFreedom& freedom);

/// The figures from `mean`, the mean squares `ms` and their components `v`;
/// the coverage factor and its degrees of freedom come from `coverageLayout`.
MethodSummary nestedSummary(double mean, const MeanSquareFigures& ms, const NestedVariances& v,
                            const NestedLayout& coverageLayout, const FigureSettings& settings);

}  // namespace nestanova::summary
