// The ticks of a chart's value axis: steps of 1, 2 or 5 times a power of
// ten, the axis widened to whole steps around the data, and each label the
// exact decimal of its tick (no 0.30000000000000004):
//   low 11.5, high 53.6, at most 6 steps  -> 10 20 30 40 50 60
//   low 0, high 100, at most 5 steps       -> 0 20 40 60 80 100
//   low 0.0012, high 0.0041, at most 6     -> 0.001 0.002 0.003 0.004 0.005
//   low 7, high 7 (no spread)              -> 5 % either side: 6.6 6.8 7.0 7.2 7.4
//   low 0, high 0                           -> 0 0.2 0.4 ... 1
//   low −3.2, high 4.1, at most 5          -> −4 −2 0 2 4 6
//   low 2e7, high 9e7, at most 4           -> 2e+07 4e+07 6e+07 8e+07 1e+08
// Labels are fixed-point when the largest tick lies from 0.0001 up to 10^7,
// and shortest scientific beyond, where fixed digits would be too many.
#pragma once

#include <string>
#include <vector>

namespace nestanova::summary {

struct AxisTicks {
  double low = 0.0, high = 1.0;  ///< the axis range: the first and the last tick
  std::vector<double> values;    ///< from low to high (niceTicks: one step apart)
  std::vector<std::string> labels;
};

/// Ticks of a log axis for data whose logarithms run from `lowLn` to
/// `highLn`: each value is the logarithm of the number its label names, so
/// the ticks stand where those numbers lie on the axis of ln x. Across a
/// decade or more they are 1, 2 and 5 times the powers of ten (or the
/// powers alone, or every so many of them, to stay within maxSteps + 1
/// ticks); within less, the ticks niceTicks gives the values themselves.
///   ln 3 .. ln 180, 6 steps  -> 2 5 10 20 50 100 200
///   ln 12 .. ln 19           -> 12 13 14 ... 19 (at ln 12, ln 13, ...)
AxisTicks logTicks(double lowLn, double highLn, int maxSteps);

/// Ticks for data from `low` to `high` (low ≤ high, both of magnitude
/// below 10^300) with at most `maxSteps` steps between the first and the
/// last tick; fewer than 2 counts as 2.
AxisTicks niceTicks(double low, double high, int maxSteps);

}  // namespace nestanova::summary
