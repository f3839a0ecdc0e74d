// The classical analysis of a simulated data set, as nestanova-summary
// makes it for an element: its mean squares and layout.
#pragma once

#include <vector>

#include "summary/figures/coverage.h"
#include "summary/figures/nested_components.h"

namespace nestanova::coverage {

struct ClassicalFigures {
  summary::NestedMeanSquares meanSquares;
  summary::NestedLayout layout;
};

ClassicalFigures classicalFigures(const std::vector<std::vector<std::vector<double>>>& sites);

}  // namespace nestanova::coverage
