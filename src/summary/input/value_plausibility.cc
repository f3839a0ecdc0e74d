#include "summary/input/value_plausibility.h"

#include <algorithm>
#include <cmath>

namespace nestanova::summary {

double medianMagnitude(const std::vector<double>& values) {
  std::vector<double> m;
  m.reserve(values.size());
  for (const double v : values)
    if (v != 0) m.push_back(std::fabs(v));
  if (m.empty()) return 0.0;
  const size_t half = m.size() / 2;
  std::nth_element(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(half), m.end());
  const double upper = m[half];
  if (m.size() % 2 == 1) return upper;
  const double lower = *std::max_element(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(half));
  return lower / 2 + upper / 2;
}

std::vector<size_t> implausibleValues(const std::vector<double>& values) {
  std::vector<size_t> out;
  const double median = medianMagnitude(values);
  if (median == 0) return out;
  for (size_t i = 0; i < values.size(); ++i) {
    const double v = std::fabs(values[i]);
    if (v != 0 && (v > median * PlausibleFactor || v < median / PlausibleFactor)) out.push_back(i);
  }
  return out;
}

}  // namespace nestanova::summary
