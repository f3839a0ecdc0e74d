// The values of one element that lie more than a factor of 1000 from the
// median of its magnitudes: a unit or a separator misread ("8,311" taken as
// 8.311 among values near 3000, mg/kg among µg/kg). Zeros and the values of
// an element whose median is 0 are not judged.
//   {3457, 3512, 3.311, 3390}  -> {2}       (3.311 < 3423.5 / 1000)
//   {1, 2, 3, 2999}            -> {}        (2999 ≤ 2 × 1000)
#pragma once

#include <cstddef>
#include <vector>

namespace nestanova::summary {

inline constexpr double PlausibleFactor = 1000.0;

/// The median of |v| over the nonzero values (the mean of the two middle
/// ones for an even count); 0 when there are none.
double medianMagnitude(const std::vector<double>& values);

/// The indices of the values more than PlausibleFactor above or below that
/// median, in order.
std::vector<size_t> implausibleValues(const std::vector<double>& values);

}  // namespace nestanova::summary
