// The robust nested analysis of variance of nestanova-summary, in double, for
// any replication: balanced designs, lost cells, the cost-saving design
// (S1A1, S1A2, S2A1) and one analysis per sample.
//
// Each level of the design is estimated bottom-up by Huber's proposal 2
// (P. J. Huber, "Robust estimation of a location parameter", Annals of
// Mathematical Statistics 35 (1964) 73–101; P. J. Huber & E. M. Ronchetti,
// Robust Statistics, 2nd ed., Wiley 2009, section 6.4): one location per
// group, one scale shared by the groups of the level, the residuals
// winsorised at c·s, the locations moved by the mean winsorised residual and
// the scale recomputed from the squared winsorised residuals. With groups of
// unequal size n_g each group has its own winsorising factor
// c_g = 1.5 √((n_g − 1) / n_g) (the residual of a member from its group's mean
// has the standard deviation σ √((n_g − 1) / n_g)), its own location update
// (the sum of its winsorised residuals ÷ n_g) and its own n_g − 1 degrees of
// freedom, so that the new scale is
//   s² = Σ_g Σ_members min(r², c_g² s²) ÷ (0.7785 × Σ_g (n_g − 1)).
// A group of one value has no residual: it keeps its value as its location
// and adds no degree of freedom.
//
//   level      values              groups      start location    start scale
//   analysis   observations        samples     sample means      median |x − mean|
//   sampling   robust sample means sites       median per site   1.483 × median |dev|
//   geochem    robust site means   one         median            1.483 × median |dev|
//
// Only groups of two or more values enter the median of a start scale (a
// group of one has a deviation of 0 by construction); a start scale that is
// not above 0 falls back on the classical mean square of the level. The
// analysis and sampling levels stop when the scale repeats exactly, the
// geochem level when its relative change is below 1e-7; a cycle of two
// passes ends an iteration, and so does the 10 000th pass. On a balanced
// design every step is the one of nestanova's balanced robust analysis,
// carried in double: the same medians, factors, iteration and stopping
// rules, to the bit the double port of those steps.
//
// The robust mean squares. The scale of a level estimates the spread of its
// values about their group locations. The unweighted mean of b independent
// values of variances v_j leaves E Σ (y_j − ȳ)² = (b − 1) × mean(v_j), so
// with a sample mean of n_ij values having the variance σ²s + σ²a / n_ij and
// a site mean of b_i sample means σ²g + σ²s / b_i + σ²a (Σ_j 1/n_ij) / b_i²:
//   E s²(analysis) = σ²a
//   E s²(sampling) = σ²s + σ²a / n_S   n_S the harmonic mean of the n_ij of the
//                                      sites with two samples or more, sample
//                                      (i, j) weighted (b_i − 1) / b_i
//   E s²(geochem)  = σ²g + σ²s / g + σ²a / m_G
//                                      g the harmonic mean of the b_i, m_G the
//                                      harmonic mean over the sites of b_i H_i,
//                                      H_i the harmonic mean of site i's n_ij
// and the robust mean squares MSA = s², MSS = n_S s², MSG = s² a_G g with
// a_G = m_G / g have the expected values of the classical ones with the
// coefficients n0 = n_S, n0' = a_G, n0'' = a_G g. A balanced design of r
// samples and a analyses has n_S = a_G = a and g = r, and these are
// nestanova's robust mean squares (MSS = a s², MSG = s² a r); the
// cost-saving design has n_S = 4/3, g = 2, a_G = 4/3, n0'' = 8/3. The
// components follow from the mean squares as the classical ones do
// (nested_components.h); with one analysis per sample n_S = a_G = 1, and
// σ²g = (MSG − MSS) / g needs no analysis level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "anova/anova.h"
#include "summary/figures/coverage.h"
#include "summary/figures/nested_components.h"
#include "summary/figures/nested_values.h"
#include "summary/model/method_figures.h"

namespace nestanova::summary {

/// Huber's proposal 2 constants of nestanova's robust analysis.
inline constexpr double RobustHuberK = 1.5;
inline constexpr double RobustHuberBeta = 0.7785;  ///< E min(z², 1.5²) for a standard normal z, to four digits
inline constexpr double RobustMadFactor = 1.483;
inline constexpr double RobustScaleTolerance = 1e-7;

/// A level of the nested design, as the robust analysis groups its values.
using RobustLevel = Level;

/// A value that the final pass of its level's iteration winsorised: its
/// residual from its group's location lay beyond the group's bound; its
/// value, and its residual (value − location) ÷ the level's final scale, ±∞
/// for a scale of 0. The positions are 0-based places in the NestedValues
/// (a site mean has no sample or analysis, a sample mean no analysis: −1
/// there), until the element's analysis turns them into the design's
/// numbers in place (the list of a large element is not copied).
using RobustDownWeighted = DownWeightedValue;

struct RobustNestedAnova {
  double mean = 0.0;  ///< the geochem level's final location
  /// The robust mean squares; empty at a level without degrees of freedom.
  NestedMeanSquares meanSquares;
  /// n_S, a_G, a_G g and the degrees of freedom Σ(n − 1) of each level.
  NestedLayout layout{};
  NestedVariances variances;
  /// How many values the final pass of each level winsorised, and which.
  ClippedCounts clipped;
  std::vector<RobustDownWeighted> downWeighted;
};

/// The robust analysis of `sites` (at least one value). `classical` gives
/// the fallback start scales; a level whose fallback is needed but empty
/// starts from 0.
RobustNestedAnova robustNestedAnova(const NestedValues& sites, const NestedMeanSquares& classical);

/// The median of `values` (at least one), as sorting would give it: the
/// middle value, or the two middle ones summed and halved.
///   3 1 2 -> 2     4 1 3 2 -> 2.5     -1 -3 -> -2
double medianOf(std::vector<double> values);

/// The weighted harmonic mean Σw ÷ Σ(w ÷ x) of positive `x`; where every x is
/// the same, that x itself, to the bit; 0 for no x.
///   {2, 1}, weights {1, 1} -> 4/3      {3, 3, 3}, any weights -> 3
double harmonicMean(const std::vector<double>& x, const std::vector<double>& weights);

}  // namespace nestanova::summary
