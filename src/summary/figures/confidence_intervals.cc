#include "summary/figures/confidence_intervals.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "summary/figures/quantiles.h"

namespace nestanova::summary {
namespace {

/// The lower-tail probability γ of each end of a two-sided interval.
double tail(double confidencePercent) { return (1.0 - confidencePercent / 100.0) / 2.0; }

/// One term of a combination, its coefficient made positive, with
/// G = 1 − ν/χ²_hi and H = ν/χ²_lo − 1 of its mean square.
struct Widened {
  double part;  ///< |c| · MS
  double freedom;
  double g, h;
};

std::optional<Widened> widened(const MeanSquareTerm& t, double gamma) {
  const auto high = chiSquareQuantile(1.0 - gamma, t.freedom), low = chiSquareQuantile(gamma, t.freedom);
  if (!high || !low || !(*low > 0.0)) return std::nullopt;
  return Widened{std::fabs(t.coefficient) * t.meanSquare, t.freedom, 1.0 - t.freedom / *high,
                 t.freedom / *low - 1.0};
}

/// The term of two mean squares of the same sign: with `lower` the G*
/// of the lower bound (two positive terms), otherwise the H* of the upper
/// bound (two negative ones); `others` is the number of terms of that sign
/// less one.
std::optional<double> sameSign(const Widened& a, const Widened& b, double gamma, bool lower, double others) {
  const double nu = a.freedom + b.freedom;
  const auto chi = chiSquareQuantile(lower ? 1.0 - gamma : gamma, nu);
  if (!chi || !(*chi > 0.0)) return std::nullopt;
  const double pooled = 1.0 - nu / *chi;  // G or −H of the pooled freedom; only its square counts
  const double wa = lower ? a.g : a.h, wb = lower ? b.g : b.h;
  return (pooled * pooled * nu * nu / (a.freedom * b.freedom) - wa * wa * a.freedom / b.freedom -
          wb * wb * b.freedom / a.freedom) /
         others;
}

}  // namespace

Interval<double> combinationSigmaInterval(std::span<const MeanSquareTerm> terms, double confidencePercent) {
  const double gamma = tail(confidencePercent);
  std::vector<Widened> positive, negative;
  double theta = 0.0;
  for (const MeanSquareTerm& t : terms) {
    if (t.coefficient == 0.0) continue;  // no part in the combination
    const auto w = widened(t, gamma);
    if (!w) return std::nullopt;
    (t.coefficient > 0.0 ? positive : negative).push_back(*w);
    theta += t.coefficient * t.meanSquare;
  }
  double below = 0.0, above = 0.0;
  for (const Widened& q : positive) {
    below += q.g * q.g * q.part * q.part;
    above += q.h * q.h * q.part * q.part;
  }
  for (const Widened& r : negative) {
    below += r.h * r.h * r.part * r.part;
    above += r.g * r.g * r.part * r.part;
  }
  for (const Widened& q : positive) {
    for (const Widened& r : negative) {
      const auto high = fisherQuantile(1.0 - gamma, q.freedom, r.freedom);
      const auto low = fisherQuantile(gamma, q.freedom, r.freedom);
      if (!high || !low || !(*low > 0.0)) return std::nullopt;
      const double g = ((*high - 1.0) * (*high - 1.0) - q.g * q.g * *high * *high - r.h * r.h) / *high;
      const double h = ((1.0 - *low) * (1.0 - *low) - q.h * q.h * *low * *low - r.g * r.g) / *low;
      below += g * q.part * r.part;
      above += h * q.part * r.part;
    }
  }
  for (const bool lower : {true, false}) {
    const std::vector<Widened>& same = lower ? positive : negative;
    for (size_t i = 0; i < same.size(); ++i) {
      for (size_t j = i + 1; j < same.size(); ++j) {
        const auto term = sameSign(same[i], same[j], gamma, lower, static_cast<double>(same.size() - 1));
        if (!term) return std::nullopt;
        (lower ? below : above) += *term * same[i].part * same[j].part;
      }
    }
  }
  const double low = theta - std::sqrt(std::max(below, 0.0)), high = theta + std::sqrt(std::max(above, 0.0));
  return std::pair{std::sqrt(std::max(low, 0.0)), std::sqrt(std::max(high, 0.0))};
}

SigmaIntervals sigmaIntervals(const MeanSquareFigures& ms, const NestedLayout& layout, double confidencePercent) {
  const NestedFreedom& nu = layout.freedom;
  SigmaIntervals out;
  if (ms.analysis) {
    const MeanSquareTerm analysis{1.0, *ms.analysis, nu.analysis};
    out.sigmaAnalysis = combinationSigmaInterval({&analysis, 1}, confidencePercent);
  }
  if (ms.sampling && ms.analysis) {
    const double c = 1.0 / layout.n0;
    const MeanSquareTerm sampling[] = {{c, *ms.sampling, nu.sampling}, {-c, *ms.analysis, nu.analysis}};
    out.sigmaSampling = combinationSigmaInterval(sampling, confidencePercent);
    out.measurementSigma =
        combinationSigmaInterval(measurementTerms(*ms.sampling, *ms.analysis, layout), confidencePercent);
  }
  if (ms.geochem && ms.sampling) {
    // (MSG − MSS − (n0'/n0 − 1)(MSS − MSA)) / n0''; the MSA term is 0 where
    // n0' = n0, as in every balanced design and with one analysis per
    // sample, which then needs no MSA (nested_components.h).
    const double c = 1.0 / layout.n0Second, excess = layout.n0Prime / layout.n0 - 1.0;
    if (excess == 0.0) {
      const MeanSquareTerm geochem[] = {{c, *ms.geochem, nu.geochem}, {-c, *ms.sampling, nu.sampling}};
      out.sigmaGeochem = combinationSigmaInterval(geochem, confidencePercent);
    } else if (ms.analysis) {
      const MeanSquareTerm geochem[] = {{c, *ms.geochem, nu.geochem},
                                        {-c * (1.0 + excess), *ms.sampling, nu.sampling},
                                        {c * excess, *ms.analysis, nu.analysis}};
      out.sigmaGeochem = combinationSigmaInterval(geochem, confidencePercent);
    }
  }
  return out;
}

}  // namespace nestanova::summary
