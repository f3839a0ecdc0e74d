#include "summary/figures/robust_intervals.h"

#include <cmath>
#include <numbers>

namespace nestanova::summary {

double huberScaleEfficiency(double k) {
  // The standard normal's moments below k: P = P(|z| < k), the density φ(k).
  const double inside = std::erf(k / std::numbers::sqrt2);
  const double density = std::exp(-k * k / 2.0) / std::sqrt(2.0 * std::numbers::pi);
  const double outside = 1.0 - inside;
  const double second = inside - 2.0 * k * density;                          // E[z²; |z| < k]
  const double fourth = 3.0 * inside - 2.0 * (k * k * k + 3.0 * k) * density;  // E[z⁴; |z| < k]
  const double beta = second + k * k * outside;                              // E min(z², k²)
  const double variance = fourth + k * k * k * k * outside - beta * beta;    // Var min(z², k²)
  return 2.0 * second * second / variance;
}

NestedLayout robustIntervalLayout(const NestedLayout& layout) {
  static const double efficiency = huberScaleEfficiency(RobustHuberK);
  NestedLayout scaled = layout;
  scaled.freedom = {layout.freedom.geochem * efficiency, layout.freedom.sampling * efficiency,
                    layout.freedom.analysis * efficiency};
  return scaled;
}

SigmaIntervals robustIntervals(const RobustNestedAnova& anova, double confidencePercent) {
  return sigmaIntervals(anova.meanSquares, robustIntervalLayout(anova.layout), confidencePercent);
}

}  // namespace nestanova::summary
