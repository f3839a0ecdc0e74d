/*
 * Builds the summary of one method from mean squares and variance components that are already
 * computed. Sigmas and shares are filled first, because the measurement figures are derived from
 * what the summary holds by then.
 */
#include "summary/figures/nested_summary.h"

#include <cmath>

namespace nestanova::summary {

std::vector<std::string> levelsWithoutFreedom(const NestedFreedom& freedom) {
  std::vector<std::string> notes;
  // The negated test also notes a NaN as no freedom.
  if (!(freedom.geochem > 0)) notes.emplace_back("geochem mean square: no degrees of freedom (one site)");
  if (!(freedom.sampling > 0))
    notes.emplace_back("sampling mean square: no degrees of freedom (no site has two samples)");
  if (!(freedom.analysis > 0))
    notes.emplace_back("analysis mean square: no degrees of freedom (no sample has two values)");
  return notes;
}

MethodSummary nestedSummary(double mean, const MeanSquareFigures& ms, const NestedVariances& v,
                            const NestedLayout& coverageLayout, const FigureSettings& settings) {
  MethodSummary s;
  s.mean = mean;
  s.notes = levelsWithoutFreedom(coverageLayout.freedom);
  // A component of 0 gives a sigma of 0; only an empty one stays empty.
  const auto root = [](std::optional<double> x) -> std::optional<double> {
    if (!x) return std::nullopt;
    return std::sqrt(*x);
  };
  s.sigmaGeochem = root(v.geochem);
  s.sigmaSampling = root(v.sampling);
  s.sigmaAnalysis = root(v.analysis);
  // Components 2.5, 4 and 2 make a total of 8.5: total sigma 2.915, shares 29.4, 47.1 and 23.5 %.
  // If the total is 0, its sigma is kept as 0 and the shares stay empty.
  if (v.geochem && v.sampling && v.analysis) {
    const double total = *v.geochem + *v.sampling + *v.analysis;
    s.totalSigma = std::sqrt(total);
    if (total > 0) {
      s.shareGeochem = 100 * *v.geochem / total;
      s.shareSampling = 100 * *v.sampling / total;
      s.shareAnalysis = 100 * *v.analysis / total;
    } else {
      s.notes.emplace_back("percent shares: division by zero (total variance is 0)");
    }
  }
  s.meanSquares = ms;
  deriveMeasurementFigures(s, settings, coverageLayout);
  return s;
}

}  // namespace nestanova::summary
