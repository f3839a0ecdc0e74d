// The variance components of a nested design from its three mean squares,
// by the method of moments, for any replication. With the coefficients of
// the expected mean squares (NestedLayout)
//   E MS analysis = σ²a
//   E MS sampling = σ²a + n0 σ²s
//   E MS geochem  = σ²a + n0' σ²s + n0'' σ²g
// the components are
//   σ²a = MS analysis
//   σ²s = max(MS sampling − MS analysis, 0) / n0
//   σ²g = max(MS geochem − MS sampling − (n0'/n0 − 1)(MS sampling − MS analysis), 0) / n0''
// the last written so that a design with n0' = n0 (every balanced design,
// and one analysis per sample) subtracts MS sampling alone, as nestanova's
// balanced analysis does, and needs no MS analysis at all:
//   MS 20, 10, 2; n0 2, n0' 2, n0'' 4   ->  σ²g 2.5, σ²s 4, σ²a 2
//   MS 20, 10, –; n0 1, n0' 1, n0'' 2.5 ->  σ²g 4, σ²s –, σ²a –
//   MS 5, 10, 2;  n0 2, n0' 2, n0'' 4   ->  σ²g 0 (a difference below 0 counts as 0)
#pragma once

#include <optional>

#include "summary/figures/coverage.h"
#include "summary/model/method_figures.h"

namespace nestanova::summary {

/// Mean squares in the order geochem, sampling, analysis; an empty one has
/// no degrees of freedom.
using NestedMeanSquares = MeanSquareFigures;

/// Variance components σ²g, σ²s, σ²a; empty where a mean square they need
/// is empty.
struct NestedVariances {
  std::optional<double> geochem, sampling, analysis;
};

NestedVariances componentsOfMeanSquares(const NestedMeanSquares& ms, const NestedLayout& layout);

}  // namespace nestanova::summary
