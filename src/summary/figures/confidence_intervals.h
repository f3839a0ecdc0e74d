// Confidence intervals of the sigma values at a confidence of P percent,
// from the mean squares and their degrees of freedom (the classical ones;
// the robust ones put the robust mean squares in, robust_intervals.h).
//
// With γ = (1 − P/100) / 2, χ²_lo and χ²_hi the γ and 1 − γ quantiles of
// the chi-square distribution with ν degrees of freedom, and F_lo, F_hi the
// γ and 1 − γ quantiles of the F distribution with ν1 and ν2:
//
// - A single mean square (the analysis level, σ² = MSA):
//     σ² in [ν·MS / χ²_hi, ν·MS / χ²_lo]
//     MSA 4, ν 8, 95 %  ->  [32 / 17.535, 32 / 2.180] = [1.825, 14.68]
// - Any other combination θ = Σ c·MS (the measurement variance
//   MSS/n0 + (1 − 1/n0)·MSA, the sampling variance (MSS − MSA)/n0, the
//   geochem variance (MSG − MSA − (n0'/n0)(MSS − MSA))/n0''), by the
//   modified large-sample method of Ting, Burdick, Graybill, Jeyaratnam &
//   Lu (1990), "Confidence intervals on linear combinations of variance
//   components that are unrestricted in sign", J. Statist. Comput. Simul.
//   35:135–143, as given in Burdick & Graybill (1992), "Confidence
//   Intervals on Variance Components", Marcel Dekker. Without negative
//   terms, and without the G* term, it is the interval of Graybill & Wang
//   (1980), "Confidence intervals on nonnegative linear combinations of
//   variances", JASA 75:869–873. With the positive terms q, the negative
//   terms r (coefficients taken as |c|), G = 1 − ν/χ²_hi, H = ν/χ²_lo − 1,
//   F_hi and F_lo the quantiles of F(ν_q, ν_r):
//     G_qr = ((F_hi − 1)² − G_q²F_hi² − H_r²) / F_hi
//     H_qr = ((1 − F_lo)² − H_q²F_lo² − G_r²) / F_lo
//     G*_qt = ((1 − ν/χ²_hi(ν))² ν²/(ν_qν_t) − G_q²ν_q/ν_t − G_t²ν_t/ν_q) / (P − 1),
//             ν = ν_q + ν_t, P the number of positive terms
//     H*_ru   likewise with χ²_lo, H and the number of negative terms
//     L = θ − √(Σ G_q²c_q²MS_q² + Σ H_r²c_r²MS_r² + Σ G_qr c_qc_r MS_qMS_r + Σ G*_qt c_qc_t MS_qMS_t)
//     U = θ + √(Σ H_q²c_q²MS_q² + Σ G_r²c_r²MS_r² + Σ H_qr c_qc_r MS_qMS_r + Σ H*_ru c_rc_u MS_rMS_u)
//   With one term this is the chi-square interval above; when a subtracted
//   mean square is known exactly (ν → ∞) it is the exact interval of the
//   rest shifted by it.
// A bound below 0 is 0, and the sigma interval is the square roots of the
// variance interval. The figures are doubles, from the stored mean squares.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "summary/figures/coverage.h"
#include "summary/model/method_figures.h"

namespace nestanova::summary {

/// The interval of √max(Σ c·MS, 0), for coefficients of either sign; a
/// term of coefficient 0 takes no part; nothing when another term has no
/// degrees of freedom.
Interval<double> combinationSigmaInterval(std::span<const MeanSquareTerm> terms, double confidencePercent);

/// The intervals of the sigma values from the mean squares of a nested
/// layout: the classical ones, or the robust ones from the robust mean
/// squares (robust_intervals.h); an empty mean square leaves empty the
/// intervals that need it.
SigmaIntervals sigmaIntervals(const MeanSquareFigures& ms, const NestedLayout& layout, double confidencePercent);

}  // namespace nestanova::summary
