/*
 * Computes intervals on variances and turns them into sigma intervals as the last step.
 * classicalIntervals chooses the method: the analysis and measurement figures are sums of mean
 * squares, sampling and geochem are differences of two. Both methods start from the point estimate
 * and move each bound by the root of a combination of squared terms. A quantile that cannot be had
 * empties the interval that needs it, and the others are still computed.
 */
#include "summary/confidence_intervals.h"

#include <algorithm>
#include <cmath>

#include "summary/quantiles.h"

namespace nestanova::summary {
namespace {

/// The lower-tail probability γ of each end of a two-sided interval.
double tail(double confidencePercent) { return (1.0 - confidencePercent / 100.0) / 2.0; }

/// G = 1 − ν/χ²_hi and H = ν/χ²_lo − 1 of one mean square.
struct Widening {
  double g, h;
};

// For 8 degrees of freedom at 95 %, g is 1 - 8/17.535 = 0.544 and h is 8/2.180 - 1 = 2.670.
std::optional<Widening> widening(double freedom, double gamma) {
  const auto high = chiSquareQuantile(1.0 - gamma, freedom), low = chiSquareQuantile(gamma, freedom);
  // The lower quantile is a divisor below; written as a negation, the test refuses NaN as well as
  // zero.
  if (!high || !low || !(*low > 0.0)) return std::nullopt;
  return Widening{1.0 - freedom / *high, freedom / *low - 1.0};
}

// Each bound is raised to 0 before its root, so variances -0.5 and 4 give sigmas 0 and 2.
Interval<double> sigmaOf(double low, double high) {
  return std::pair{std::sqrt(std::max(low, 0.0)), std::sqrt(std::max(high, 0.0))};
}

}  // namespace

Interval<double> sumSigmaInterval(std::span<const MeanSquareTerm> terms, double confidencePercent) {
  const double gamma = tail(confidencePercent);
  double theta = 0.0, below = 0.0, above = 0.0;
  for (const MeanSquareTerm& t : terms) {
    const auto widened = widening(t.freedom, gamma);
    // One term without quantiles voids the whole sum, since leaving it out would make the interval
    // too narrow.
    if (!widened) return std::nullopt;
    const Widening& w = *widened;
    const double part = t.coefficient * t.meanSquare;
    theta += part;
    below += w.g * w.g * part * part;
    above += w.h * w.h * part * part;
  }
  // With the single term 1 · 4 and 8 degrees of freedom at 95 %, the variances 1.825 and 14.68
  // give sigmas 1.351 and 3.831.
  return sigmaOf(theta - std::sqrt(below), theta + std::sqrt(above));
}

Interval<double> differenceSigmaInterval(const MeanSquareTerm& first, const MeanSquareTerm& second,
                                         double confidencePercent) {
  const double gamma = tail(confidencePercent);
  const auto widened1 = widening(first.freedom, gamma), widened2 = widening(second.freedom, gamma);
  const auto high = fisherQuantile(1.0 - gamma, first.freedom, second.freedom);
  const auto low = fisherQuantile(gamma, first.freedom, second.freedom);
  if (!widened1 || !widened2 || !high || !low || !(*low > 0.0)) return std::nullopt;
  const Widening &w1 = *widened1, &w2 = *widened2;
  const double fHigh = *high, fLow = *low;
  const double g12 = ((fHigh - 1.0) * (fHigh - 1.0) - w1.g * w1.g * fHigh * fHigh - w2.h * w2.h) / fHigh;
  const double h12 = ((1.0 - fLow) * (1.0 - fLow) - w1.h * w1.h * fLow * fLow - w2.g * w2.g) / fLow;
  const double p1 = first.coefficient * first.meanSquare, p2 = second.coefficient * second.meanSquare;
  const double theta = p1 - p2;
  // The difference falls as the second mean square rises, so the lower bound pairs g of the first
  // with h of the second, and the upper bound the reverse.
  const double below = w1.g * w1.g * p1 * p1 + w2.h * w2.h * p2 * p2 + g12 * p1 * p2;
  const double above = w1.h * w1.h * p1 * p1 + w2.g * w2.g * p2 * p2 + h12 * p1 * p2;
  // The cross terms can be negative, so each sum is held at 0 or above before its root.
  return sigmaOf(theta - std::sqrt(std::max(below, 0.0)), theta + std::sqrt(std::max(above, 0.0)));
}

ClassicalIntervals classicalIntervals(const MeanSquareFigures& ms, const NestedLayout& layout,
                                      double confidencePercent) {
  const NestedFreedom& nu = layout.freedom;
  ClassicalIntervals out;
  if (ms.analysis) {
    const MeanSquareTerm analysis{1.0, *ms.analysis, nu.analysis};
    out.sigmaAnalysis = sumSigmaInterval({&analysis, 1}, confidencePercent);
  }
  if (ms.sampling && ms.analysis) {
    const double c = 1.0 / layout.n0;
    // Dividing by n0 is done through the shared coefficient c, so the difference is already the
    // variance of the sampling level.
    out.sigmaSampling =
        differenceSigmaInterval({c, *ms.sampling, nu.sampling}, {c, *ms.analysis, nu.analysis}, confidencePercent);
    out.measurementSigma = sumSigmaInterval(measurementTerms(*ms.sampling, *ms.analysis, layout), confidencePercent);
  }
  if (ms.geochem && ms.sampling) {
    if (layout.n0Prime == layout.n0) {
      const double c = 1.0 / layout.n0Second;
      out.sigmaGeochem =
          differenceSigmaInterval({c, *ms.geochem, nu.geochem}, {c, *ms.sampling, nu.sampling}, confidencePercent);
    } else {
      // Reached only when both mean squares are present; an interval left empty for want of one
      // gets no note.
      out.notes.push_back("geochem interval: not given where the geochem variance needs three mean squares");
    }
  }
  return out;
}

}  // namespace nestanova::summary
