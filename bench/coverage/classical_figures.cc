/*
 * Runs the unbalanced ANOVA once and takes both the mean squares and the layout from that one
 * result.
 */
#include "classical_figures.h"

#include "summary/figures/unbalanced_anova.h"

namespace nestanova::coverage {

ClassicalFigures classicalFigures(const std::vector<std::vector<std::vector<double>>>& sites) {
  const summary::UnbalancedAnova anova = summary::unbalancedAnova(sites);
  return {summary::unbalancedMeanSquares(anova), summary::unbalancedLayout(anova)};
}

}  // namespace nestanova::coverage
