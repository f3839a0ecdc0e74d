/*
 * Finds the median size of a set of numbers and picks out the values far from it. Plain vectors go
 * through a filtered copy that is partly sorted; cells are instead compared as integer bit
 * patterns. Both paths skip zeros and average an even count's two middles alike.
 */
#include "summary/input/value_plausibility.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "summary/common/middle_keys.h"

namespace nestanova::summary {

double medianMagnitude(const std::vector<double>& values) {
  std::vector<double> m;
  m.reserve(values.size());
  for (const double v : values)
    if (v != 0) m.push_back(std::fabs(v));
  return medianOfMagnitudes(std::move(m));
}

double medianOfMagnitudes(std::vector<double>&& magnitudes) {
  std::vector<double> m = std::move(magnitudes);
  if (m.empty()) return 0.0;
  const size_t half = m.size() / 2;
  std::nth_element(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(half), m.end());
  const double upper = m[half];
  if (m.size() % 2 == 1) return upper;
  // nth_element left nothing greater than `upper` before it, so the largest there is the lower
  // middle: {3457, 3512, 3.311, 3390} gives 3390 and 3457, median 3423.5.
  const double lower = *std::max_element(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(half));
  // Halving before adding keeps two huge magnitudes from overflowing to infinity.
  return lower / 2 + upper / 2;
}

namespace {

/// The bits of |v|: for magnitudes, their order is that of the numbers.
uint64_t magnitudeKey(double v) { return std::bit_cast<uint64_t>(v) & ~(uint64_t{1} << 63); }

}  // namespace

MagnitudeRange magnitudeRange(std::span<const Cell> cells) {
  uint64_t least = UINT64_MAX, most = 0;
  // The cells may be walked several times; repeating min and max changes nothing.
  const MiddleKeys m = middleKeys([&](const auto& take) {
    for (const Cell& c : cells) {
      if (!c) continue;
      const uint64_t k = magnitudeKey(*c);
      if (k == 0) continue;
      least = std::min(least, k);
      most = std::max(most, k);
      take(k);
    }
  });
  MagnitudeRange r;
  // Without keys, `least` is still UINT64_MAX, the bits of a NaN.
  if (m.count == 0) return r;
  r.least = std::bit_cast<double>(least);
  r.most = std::bit_cast<double>(most);
  const double upper = std::bit_cast<double>(m.upper);
  r.median = m.count % 2 == 1 ? upper : std::bit_cast<double>(m.lower) / 2 + upper / 2;
  return r;
}

std::vector<size_t> implausibleValues(const std::vector<double>& values) {
  std::vector<size_t> out;
  const double median = medianMagnitude(values);
  // A zero median would make every nonzero value exceed the upper bound.
  if (median == 0) return out;
  for (size_t i = 0; i < values.size(); ++i)
    if (isImplausible(values[i], median)) out.push_back(i);
  return out;
}

}  // namespace nestanova::summary
