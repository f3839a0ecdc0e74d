#include "summary/output/axis_ticks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace nestanova::summary {
namespace {

/// q × 10^e as the double nearest to it: one correctly rounded operation on
/// two exact integers, so the shortest text of the result is that decimal.
double scaled(int64_t q, int e) {
  const double power = std::pow(10.0, std::abs(e));  // exact up to 10^22
  return e >= 0 ? static_cast<double>(q) * power : static_cast<double>(q) / power;
}

/// The label of tick `value` on an axis of step m × 10^e.
std::string label(double value, int e, bool fixed) {
  if (value == 0.0) return "0";
  char buffer[64];
  const auto end = fixed ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, e < 0 ? -e : 0)
                         : std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end.ptr);
}

}  // namespace

AxisTicks niceTicks(double low, double high, int maxSteps) {
  if (high <= low) {  // no spread: 5 % either side of the value, or 0 to 1 for 0
    if (low == 0.0) {
      high = 1.0;
    } else {
      const double half = 0.05 * std::fabs(low);
      low -= half;
      high += half;
    }
  }
  // The step is m × 10^e with m in {1, 2, 5}: start one decade below the
  // raw step and take the first that needs no more than maxSteps steps.
  // Data around 0 needs two steps even when one is wider than all the data,
  // so at least two are allowed; once a step is that wide the search ends.
  maxSteps = std::max(maxSteps, 2);
  const double raw = (high - low) / maxSteps;
  int e = static_cast<int>(std::floor(std::log10(raw))) - 1;
  int64_t m = 1, first = 0, last = 0;
  for (;; m = m == 1 ? 2 : m == 2 ? 5 : (++e, 1)) {
    const double step = scaled(m, e);
    first = static_cast<int64_t>(std::floor(low / step));
    last = static_cast<int64_t>(std::ceil(high / step));
    // The quotients are inexact: 0.3 / 0.1 is 2.9999999999999996.
    if (scaled(first * m, e) > low) --first;
    if (scaled((first + 1) * m, e) <= low) ++first;
    if (scaled(last * m, e) < high) ++last;
    if (scaled((last - 1) * m, e) >= high) --last;
    if (last - first <= maxSteps) break;
  }
  AxisTicks ticks;
  const double largest = std::max(std::fabs(scaled(first * m, e)), std::fabs(scaled(last * m, e)));
  const bool fixed = largest >= 1e-4 && largest < 1e7;
  for (int64_t n = first; n <= last; ++n) {
    const double value = scaled(n * m, e);
    ticks.values.push_back(value);
    ticks.labels.push_back(label(value, e, fixed));
  }
  ticks.low = ticks.values.front();
  ticks.high = ticks.values.back();
  return ticks;
}

AxisTicks logTicks(double lowLn, double highLn, int maxSteps) {
  maxSteps = std::max(maxSteps, 2);
  const double low = std::exp(lowLn), high = std::exp(highLn);
  AxisTicks ticks;
  if (!(high >= 10.0 * low)) {
    // Less than a decade: the ticks of the values themselves, each placed
    // at its logarithm; a tick at or below 0 has none and is left out.
    const AxisTicks linear = niceTicks(low, high, maxSteps);
    for (size_t i = 0; i < linear.values.size(); ++i) {
      if (linear.values[i] <= 0.0) continue;
      ticks.values.push_back(std::log(linear.values[i]));
      ticks.labels.push_back(linear.labels[i]);
    }
    ticks.low = std::min(lowLn, ticks.values.front());
    ticks.high = std::max(highLn, ticks.values.back());
    return ticks;
  }
  // A decade or more: 1, 2 and 5 times the powers of ten, or the powers
  // alone, or every so many powers, whichever first needs no more ticks
  // than maxSteps + 1; the axis ends at the ticks around the data.
  const int first = static_cast<int>(std::floor(std::log10(low))), last = static_cast<int>(std::ceil(std::log10(high)));
  for (int every = 0;; ++every) {
    const int decades = every == 0 ? 1 : every;
    std::vector<std::pair<int64_t, int>> candidates;  // m × 10^e, ascending
    for (int e = first - 1 - ((first - 1) % decades + decades) % decades; e <= last + decades; e += decades)
      for (const int64_t m : every == 0 ? std::vector<int64_t>{1, 2, 5} : std::vector<int64_t>{1})
        candidates.emplace_back(m, e);
    // From the largest candidate at or below the data to the smallest at or above it.
    size_t from = 0, to = candidates.size() - 1;
    for (size_t i = 0; i < candidates.size(); ++i)
      if (scaled(candidates[i].first, candidates[i].second) <= low) from = i;
    for (size_t i = candidates.size(); i-- > from;)
      if (scaled(candidates[i].first, candidates[i].second) >= high) to = i;
    const std::vector<std::pair<int64_t, int>> chosen(candidates.begin() + static_cast<std::ptrdiff_t>(from),
                                                      candidates.begin() + static_cast<std::ptrdiff_t>(to) + 1);
    if (chosen.size() > static_cast<size_t>(maxSteps) + 1 && every < 400) continue;
    double largest = 0.0;
    for (const auto& [m, e] : chosen) largest = std::max(largest, scaled(m, e));
    const bool fixed = largest < 1e7 && scaled(chosen.front().first, chosen.front().second) >= 1e-4;
    for (const auto& [m, e] : chosen) {
      ticks.values.push_back(std::log(scaled(m, e)));
      ticks.labels.push_back(label(scaled(m, e), e, fixed));
    }
    ticks.low = std::min(lowLn, ticks.values.front());
    ticks.high = std::max(highLn, ticks.values.back());
    return ticks;
  }
}

}  // namespace nestanova::summary
