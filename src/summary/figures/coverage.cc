/*
 * Pools the mean squares of a nested design into one effective freedom and turns a freedom into a
 * t factor; the layout supplies the weights and freedoms that measurementTerms pairs with the mean
 * squares.
 */
#include "summary/figures/coverage.h"

#include "summary/figures/quantiles.h"

namespace nestanova::summary {

NestedLayout balancedLayout(const Design& design) {
  const double s = design.sites, r = design.samples, a = design.analyses;
  return {a, a, r * a, {s - 1.0, s * (r - 1.0), s * r * (a - 1.0)}};
}

std::vector<MeanSquareTerm> measurementTerms(double msSampling, double msAnalysis, const NestedLayout& layout) {
  const NestedFreedom& nu = layout.freedom;
  if (msSampling < msAnalysis) return {{1.0, msAnalysis, nu.analysis}};
  return {{1.0 / layout.n0, msSampling, nu.sampling}, {1.0 - 1.0 / layout.n0, msAnalysis, nu.analysis}};
}

std::optional<double> effectiveFreedom(std::span<const MeanSquareTerm> terms) {
  double sum = 0.0, weighted = 0.0;
  for (const MeanSquareTerm& t : terms) {
    const double part = t.coefficient * t.meanSquare;
    // Skipped before the freedom test because one analysis per sample gives n0 = 1, so the
    // analysis term has coefficient 0 and freedom 0 and would otherwise empty the result.
    if (part == 0.0) continue;  // a term of 0 adds nothing to either sum
    if (!(t.freedom > 0.0)) return std::nullopt;
    sum += part;
    weighted += part * part / t.freedom;
  }
  if (!(sum > 0.0) || !(weighted > 0.0)) return std::nullopt;
  // Parts 5 (ν 3) and 1 (ν 6) give 36 / (25/3 + 1/6) = 4.24.
  return sum * sum / weighted;
}

std::optional<double> studentCoverage(double freedom, double confidencePercent) {
  // 95 becomes probability 0.975, leaving 2.5 % in each tail.
  return studentQuantile(0.5 + confidencePercent / 200.0, freedom);
}

}  // namespace nestanova::summary
