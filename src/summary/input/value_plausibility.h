// The values of one element that lie more than a factor of 1000 from the
// median of its magnitudes: a unit or a separator misread ("8,311" taken as
// 8.311 among values near 3000, mg/kg among µg/kg). Zeros and the values of
// an element whose median is 0 are not judged.
//   {3457, 3512, 3.311, 3390}  -> {2}       (3.311 < 3423.5 / 1000)
//   {1, 2, 3, 2999}            -> {}        (2999 ≤ 2 × 1000)
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "summary/input/data_set.h"

namespace nestanova::summary {

inline constexpr double PlausibleFactor = 1000.0;

/// The median of |v| over the nonzero values (the mean of the two middle
/// ones for an even count); 0 when there are none.
double medianMagnitude(const std::vector<double>& values);

/// The same median of magnitudes given as such (|v|, none of them 0),
/// reordered as it is found, so that a large element needs no copy.
double medianOfMagnitudes(std::vector<double>&& magnitudes);

/// The least, the largest and the median magnitude of the values of
/// `cells` other than 0 (a missing cell holds none), all 0 when there are
/// none; the median as medianMagnitude gives it. Found by selection on the
/// magnitudes' bits, in a few passes over the cells and without a copy of
/// them, so that an element of millions of values needs no more memory.
struct MagnitudeRange {
  double least = 0, most = 0, median = 0;
};
MagnitudeRange magnitudeRange(std::span<const Cell> cells);

/// Whether `value` lies more than PlausibleFactor above or below `median`
/// (a zero never does).
inline bool isImplausible(double value, double median) {
  const double v = value < 0 ? -value : value;
  return v != 0 && (v > median * PlausibleFactor || v < median / PlausibleFactor);
}

/// The indices of the values more than PlausibleFactor above or below that
/// median, in order.
std::vector<size_t> implausibleValues(const std::vector<double>& values);

}  // namespace nestanova::summary
