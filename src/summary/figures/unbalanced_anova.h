// The classical nested analysis of variance for unequal replication: site i
// has b_i samples with values, sample (i, j) has n_ij values, N values in
// all. nestanova-summary only; computed in long double. In double (the
// default) it analyses every element, balanced or not, and its mean squares
// go to the components in double (nested_components.h); with --arithmetic
// single it analyses the elements with missing cells, each figure rounded
// once to single precision.
//
// Sums of squares by level, about the weighted means (x̄_ij the mean of
// sample (i, j), x̄_i the mean of all n_i = Σ_j n_ij values of site i, x̄ the
// mean of all N values):
//   SS geochem  = Σ_i n_i (x̄_i − x̄)²          a − 1 degrees of freedom
//   SS sampling = Σ_ij n_ij (x̄_ij − x̄_i)²     B − a   (B = Σ_i b_i samples)
//   SS analysis = Σ_ijk (x_ijk − x̄_ij)²        N − B
// Expected mean squares (Sokal & Rohlf, Biometry, 3rd ed. 1995, chapter 10,
// the nested anova with unequal sample sizes; Searle, Casella & McCulloch,
// Variance Components, 1992, the unbalanced two-way nested classification):
//   E MS analysis = σ²a
//   E MS sampling = σ²a + n0 σ²s               n0  = (N − Σ_i Σ_j n_ij² / n_i) / (B − a)
//   E MS geochem  = σ²a + n0' σ²s + n0'' σ²g   n0' = (Σ_i Σ_j n_ij² / n_i − Σ_ij n_ij² / N) / (a − 1)
//                                              n0''= (N − Σ_i n_i² / N) / (a − 1)
// and the components by the method of moments, a difference below 0
// counting as 0 as in the balanced analysis (with --arithmetic single; in
// double nested_components.h forms the same, so that one analysis per
// sample, n0' = n0, still gives σ²g):
//   σ²a = MS analysis
//   σ²s = max(MS sampling − MS analysis, 0) / n0
//   σ²g = max(MS geochem − MS analysis − (n0' / n0)(MS sampling − MS analysis), 0) / n0''
// For a balanced design n0 = n0' = n (analyses) and n0'' = b n, and these are
// the balanced formulas. The cost-saving design, 2 samples of which only the
// first is analysed twice (n_i1 = 2, n_i2 = 1), at a sites:
//   n0 = 4/3,  n0' = 5/3,  n0'' = 3,  a − 1, a and a degrees of freedom.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "summary/figures/element_figures.h"
#include "summary/figures/nested_values.h"

namespace nestanova::summary {

struct UnbalancedAnova {
  int64_t values = 0;              ///< N
  long double mean = 0;            ///< x̄, the mean of all values
  long double ssGeochem = 0, ssSampling = 0, ssAnalysis = 0;
  int64_t dfGeochem = 0, dfSampling = 0, dfAnalysis = 0;
  long double n0 = 0, n0Prime = 0, n0Second = 0;  ///< n0, n0', n0'' (0 where the level has no freedom)
  /// The mean squares and the variance components; empty where a level
  /// has no degrees of freedom.
  std::optional<long double> msGeochem, msSampling, msAnalysis;
  std::optional<long double> varianceGeochem, varianceSampling, varianceAnalysis;
};

/// The analysis of `sites` (at least one value).
UnbalancedAnova unbalancedAnova(const NestedValues& sites);

/// The classical figures in nestanova's arithmetic (--arithmetic single),
/// each rounded once to single precision, with a note for
/// each level without degrees of freedom, and the figures it leaves empty:
///   one site                  -> sigma geochem  "geochem mean square: no degrees of freedom (one site)"
///   no site with two samples  -> sigma sampling and geochem
///                                "sampling mean square: no degrees of freedom (no site has two samples)"
///   no sample with two values -> every sigma
///                                "analysis mean square: no degrees of freedom (no sample has two values)"
MethodSummary unbalancedSummary(const UnbalancedAnova& anova, const FigureSettings& settings);

/// The mean squares of the analysis in double; empty where a level has no
/// degrees of freedom.
MeanSquareFigures unbalancedMeanSquares(const UnbalancedAnova& anova);

/// The coefficients n0, n0', n0'' and the degrees of freedom of the
/// analysis, for the coverage and the intervals of its figures.
///   the cost-saving design at 8 sites -> n0 4/3, n0' 5/3, n0'' 3; ν 7, 8, 8
NestedLayout unbalancedLayout(const UnbalancedAnova& anova);

}  // namespace nestanova::summary
