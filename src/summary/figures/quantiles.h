// Quantiles of the Student t, chi-square and F distributions, by
// Boost.Math, for degrees of freedom that need not be whole:
//   student(0.975, 8)        -> 2.306       chiSquare(0.975, 8) -> 17.535
//   fisher(0.975, 11, 12)    -> 3.321       chiSquare(0.5, 0)   -> nothing
// Nothing where the distribution is undefined (ν ≤ 0, p outside (0, 1)) or
// its evaluation gives up; no call throws.
#pragma once

#include <optional>

namespace nestanova::summary {

std::optional<double> studentQuantile(double p, double freedom);
std::optional<double> chiSquareQuantile(double p, double freedom);
std::optional<double> fisherQuantile(double p, double freedom1, double freedom2);

}  // namespace nestanova::summary
