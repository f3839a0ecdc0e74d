// The coverage factor of the expanded uncertainty from the degrees of
// freedom of the measurement variance.
//
// The measurement variance is a sum of mean squares, σ²_meas = Σ c·MS, so
// its effective degrees of freedom follow the Welch–Satterthwaite formula
//   ν_eff = (Σ c·MS)² ÷ Σ (c·MS)² / ν
// (Satterthwaite 1946, Biometrics Bulletin 2:110–114; Welch 1947,
// Biometrika 34:28–35; JCGM 100:2008, G.4.1), and k is the two-sided
// Student t quantile for them:
//   ν = 8, 95 %   -> k = 2.306        ν = 12, 95 %  -> k = 2.179
//   ν = 8, 99 %   -> k = 3.355        ν = 10⁶, 95 % -> k = 1.960
// The variance components follow from the mean squares by the method of
// moments, σ²_anal = MSA, σ²_samp = (MSS − MSA)/n0 and
// σ²_geo = (MSG − MSA − (n0'/n0)(MSS − MSA))/n0''. A balanced design of s
// sites, r samples and a analyses has n0 = n0' = a and n0'' = ra, and s − 1,
// s(r − 1) and sr(a − 1) degrees of freedom at the geochem, sampling and
// analysis level:
//   3x2x2 -> n0 2, n0'' 4; ν 2, 3, 6       12x2x2 -> n0 2, n0'' 4; ν 11, 12, 24
// σ²_meas = σ²_samp + σ²_anal = MSS/n0 + (1 − 1/n0) · MSA while MSS ≥ MSA;
// below that the sampling sigma is 0 and σ²_meas = MSA alone.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "anova/design.h"

namespace nestanova::summary {

/// One term c · MS of a linear combination of mean squares, with the
/// degrees of freedom ν of its mean square.
struct MeanSquareTerm {
  double coefficient;
  double meanSquare;
  double freedom;
};

/// The degrees of freedom of the three levels of a nested design.
struct NestedFreedom {
  double geochem, sampling, analysis;
};

/// The coefficients n0, n0', n0'' of the expected mean squares and the
/// degrees of freedom of a nested design.
struct NestedLayout {
  double n0, n0Prime, n0Second;
  NestedFreedom freedom;
};
NestedLayout balancedLayout(const Design& design);

/// The terms of the measurement variance from the sampling and analysis
/// mean squares.
///   MSS 10, MSA 2, n0 2, ν 3, 6  ->  {0.5 · 10, ν 3} {0.5 · 2, ν 6}
///   MSS 1,  MSA 2                ->  {1 · 2, ν 6}
std::vector<MeanSquareTerm> measurementTerms(double msSampling, double msAnalysis, const NestedLayout& layout);

/// Welch–Satterthwaite effective degrees of freedom of Σ c·MS; nothing when
/// a term has no degrees of freedom or the sum is 0.
///   {1 · 4, ν 8}                 -> 8
///   {1 · 4, ν 8} {1 · 4, ν 8}    -> 16
std::optional<double> effectiveFreedom(std::span<const MeanSquareTerm> terms);

/// The two-sided Student t quantile t((1 + P) / 2, ν) for a confidence of
/// P percent (0 < P < 100) and ν > 0 degrees of freedom; nothing where the
/// quantile cannot be had.
std::optional<double> studentCoverage(double freedom, double confidencePercent);

}  // namespace nestanova::summary
