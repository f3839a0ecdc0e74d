#include "summary/figures/robust_intervals.h"

#include <cmath>
#include <numbers>

namespace nestanova::summary {

SigmaIntervals meanSquareIntervals(const NestedMeanSquares& ms, const NestedLayout& layout, double confidencePercent) {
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
    // (MSG − MSS − (n0'/n0 − 1)(MSS − MSA)) / n0''; without the MSA term
    // where n0' = n0 (nested_components.h).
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
  return meanSquareIntervals(anova.meanSquares, robustIntervalLayout(anova.layout), confidencePercent);
}

}  // namespace nestanova::summary
