#include "summary/figures/nested_components.h"

#include <algorithm>

namespace nestanova::summary {

NestedVariances componentsOfMeanSquares(const NestedMeanSquares& ms, const NestedLayout& layout) {
  NestedVariances v;
  v.analysis = ms.analysis;
  if (ms.sampling && ms.analysis) v.sampling = std::max(*ms.sampling - *ms.analysis, 0.0) / layout.n0;
  if (ms.geochem && ms.sampling) {
    // The share of MS analysis that the sampling term does not cancel; 0
    // exactly where n0' = n0, and MS analysis is then not needed.
    const double excess = layout.n0Prime / layout.n0 - 1.0;
    if (excess == 0.0) {
      v.geochem = std::max(*ms.geochem - *ms.sampling, 0.0) / layout.n0Second;
    } else if (ms.analysis) {
      v.geochem =
          std::max(*ms.geochem - *ms.sampling - excess * (*ms.sampling - *ms.analysis), 0.0) / layout.n0Second;
    }
  }
  return v;
}

}  // namespace nestanova::summary
