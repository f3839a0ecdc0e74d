// Confidence intervals of the classical sigma values at a confidence of
// P percent, from the mean squares and their degrees of freedom.
//
// With γ = (1 − P/100) / 2, χ²_lo and χ²_hi the γ and 1 − γ quantiles of
// the chi-square distribution with ν degrees of freedom, and F_lo, F_hi the
// γ and 1 − γ quantiles of the F distribution with ν1 and ν2:
//
// - A single mean square (the analysis level, σ² = MSA):
//     σ² in [ν·MS / χ²_hi, ν·MS / χ²_lo]
//     MSA 4, ν 8, 95 %  ->  [32 / 17.535, 32 / 2.180] = [1.825, 14.68]
// - A sum of mean squares with positive coefficients (the measurement
//   variance MSS/a + (a − 1)/a · MSA), by the modified large-sample method
//   of Graybill & Wang (1980), "Confidence intervals on nonnegative linear
//   combinations of variances", JASA 75:869–873:
//     G = 1 − ν/χ²_hi,  H = ν/χ²_lo − 1
//     L = θ − √Σ G²c²MS²,  U = θ + √Σ H²c²MS²
//   With one term this is the chi-square interval above.
// - A difference θ = c1·MS1 − c2·MS2 (the sampling level (MSS − MSA)/n0,
//   the geochem level (MSG − MSS)/n0'' where n0' = n0, as in every balanced
//   design), by the modified large-sample
//   method of Ting, Burdick, Graybill, Jeyaratnam & Lu (1990), J. Statist.
//   Comput. Simul. 35:135–143, as given in Burdick & Graybill (1992),
//   "Confidence Intervals on Variance Components", Marcel Dekker:
//     G12 = ((F_hi − 1)² − G1²F_hi² − H2²) / F_hi
//     H12 = ((1 − F_lo)² − H1²F_lo² − G2²) / F_lo
//     L = θ − √(G1²c1²MS1² + H2²c2²MS2² + G12·c1c2·MS1·MS2)
//     U = θ + √(H1²c1²MS1² + G2²c2²MS2² + H12·c1c2·MS1·MS2)
//   When MS2 is known exactly (ν2 → ∞) this is the exact interval of c1·MS1
//   shifted by c2·MS2.
// A bound below 0 is 0, and the sigma interval is the square roots of the
// variance interval. The figures are doubles, from the stored mean squares.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "summary/coverage.h"

namespace nestanova::summary {

/// An interval, low and high.
template <typename T>
using Interval = std::optional<std::pair<T, T>>;

/// The interval of a sum of mean-square terms with coefficients ≥ 0, as an
/// interval of its square root; nothing when a term has no degrees of
/// freedom.
Interval<double> sumSigmaInterval(std::span<const MeanSquareTerm> terms, double confidencePercent);

/// The interval of √max(c1·MS1 − c2·MS2, 0); nothing when either term has no
/// degrees of freedom.
Interval<double> differenceSigmaInterval(const MeanSquareTerm& first, const MeanSquareTerm& second,
                                         double confidencePercent);

/// The intervals of the classical sigma values.
struct ClassicalIntervals {
  Interval<double> sigmaGeochem, sigmaSampling, sigmaAnalysis, measurementSigma;
  std::vector<std::string> notes;  ///< why an interval is empty where its sigma is not
};

/// The mean squares of an element; an empty one leaves empty the intervals
/// that need it.
struct MeanSquareFigures {
  std::optional<float> geochem, sampling, analysis;
};

/// The intervals from the mean squares of a nested layout. Where n0' ≠ n0
/// (some unbalanced layouts) the geochem variance is a combination of three
/// mean squares, for which no interval is given.
ClassicalIntervals classicalIntervals(const MeanSquareFigures& ms, const NestedLayout& layout,
                                      double confidencePercent);

}  // namespace nestanova::summary
