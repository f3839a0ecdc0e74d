// The confidence intervals of the robust sigma values. They are those of
// the classical ones (confidence_intervals.h: chi-square for the analysis
// level, the modified large-sample method of Ting, Burdick, Graybill,
// Jeyaratnam & Lu (1990) for every difference or sum of mean squares), with
// the robust mean squares put into the same formulas, each with its level's degrees of freedom scaled by the
// efficiency of the robust scale at the normal distribution: a robust mean
// square on ν degrees of freedom varies as much as a classical one on e·ν.
// For Huber's proposal 2 with k = 1.5 the asymptotic efficiency of the scale
// (Huber & Ronchetti, Robust Statistics, 2nd ed., Wiley 2009, section 5.3:
// the asymptotic variance E χ² ÷ (E z χ'(z))² of an M-estimate of scale, with
// χ(z) = min(z², k²) − β, against 1/2 for the standard deviation) is
//   e = 2 (E[z²; |z| < k])² ÷ Var(min(z², k²)) = 0.7252
// so that the 8 × 2 × 2 design's 7, 8 and 16 degrees of freedom count as
// 5.08, 5.80 and 11.60. The simulation under bench/coverage measures what
// these intervals achieve.
#pragma once

#include "summary/figures/confidence_intervals.h"
#include "summary/figures/nested_components.h"
#include "summary/figures/robust_nested_anova.h"

namespace nestanova::summary {

/// The asymptotic efficiency at the normal distribution of Huber's
/// proposal 2 scale with winsorising constant `k`, against the standard
/// deviation:
///   k = 1.5 -> 0.7252     k -> ∞ -> 1
double huberScaleEfficiency(double k);

/// The layout of a robust analysis with its degrees of freedom scaled by
/// huberScaleEfficiency(1.5): the layout of its intervals and of the
/// Student t coverage of its figures.
NestedLayout robustIntervalLayout(const NestedLayout& layout);

/// The robust intervals of `anova` at a confidence of P percent.
SigmaIntervals robustIntervals(const RobustNestedAnova& anova, double confidencePercent);

}  // namespace nestanova::summary
