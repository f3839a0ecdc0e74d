#include "classical_figures.h"

#include "summary/figures/unbalanced_anova.h"

namespace nestanova::coverage {

ClassicalFigures classicalFigures(const std::vector<std::vector<std::vector<double>>>& sites) {
  const summary::UnbalancedAnova anova = summary::unbalancedAnova(sites);
  const auto wide = [](std::optional<long double> v) -> std::optional<double> {
    if (!v) return std::nullopt;
    return static_cast<double>(*v);
  };
  return {{wide(anova.msGeochem), wide(anova.msSampling), wide(anova.msAnalysis)}, summary::unbalancedLayout(anova)};
}

}  // namespace nestanova::coverage
