#include "summary/input/value_plausibility.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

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
  const double lower = *std::max_element(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(half));
  return lower / 2 + upper / 2;
}

namespace {

/// The bits of |v|: for magnitudes, their order is that of the numbers.
uint64_t magnitudeKey(double v) { return std::bit_cast<uint64_t>(v) & ~(uint64_t{1} << 63); }

}  // namespace

MagnitudeRange magnitudeRange(std::span<const Cell> cells) {
  // The value of rank h = count / 2 (from 0, in increasing order) by the
  // keys' bits, 16 at a time from the top: a pass counts the keys that
  // share the bits found so far by their next 16 bits, and the group where
  // rank h falls is taken (`below` counts the keys under the groups
  // taken). Once a group is small, or all bits are found, one more pass
  // gathers its keys, and the largest key under it, and a selection among
  // them ends the search.
  constexpr size_t Small = 4096;
  std::vector<size_t> counts(size_t{1} << 16);
  MagnitudeRange r;
  size_t count = 0;
  uint64_t least = UINT64_MAX, most = 0;
  for (const Cell& c : cells) {
    if (!c) continue;
    const uint64_t k = magnitudeKey(*c);
    if (k == 0) continue;
    ++count;
    least = std::min(least, k);
    most = std::max(most, k);
    ++counts[k >> 48];
  }
  if (count == 0) return r;
  r.least = std::bit_cast<double>(least);
  r.most = std::bit_cast<double>(most);
  const size_t h = count / 2;
  uint64_t prefix = 0, mask = 0;
  size_t below = 0;
  for (int shift = 48;; shift -= 16) {
    uint64_t group = 0;
    while (below + counts[group] <= h) below += counts[group++];
    prefix |= group << shift;
    mask |= uint64_t{0xffff} << shift;
    if (counts[group] <= Small || shift == 0) break;
    std::fill(counts.begin(), counts.end(), 0);
    for (const Cell& c : cells) {
      if (!c) continue;
      const uint64_t k = magnitudeKey(*c);
      if (k != 0 && (k & mask) == prefix) ++counts[(k >> (shift - 16)) & 0xffff];
    }
  }
  std::vector<uint64_t> group;
  uint64_t under = 0;  // the largest key under the group, 0 when none
  for (const Cell& c : cells) {
    if (!c) continue;
    const uint64_t k = magnitudeKey(*c);
    if (k == 0) continue;
    if ((k & mask) == prefix) group.push_back(k);
    else if (k < prefix) under = std::max(under, k);
  }
  const size_t at = h - below;
  std::nth_element(group.begin(), group.begin() + static_cast<std::ptrdiff_t>(at), group.end());
  const double upper = std::bit_cast<double>(group[at]);
  if (count % 2 == 1) {
    r.median = upper;
    return r;
  }
  // Rank h − 1: the largest key before rank h in the group, or under it.
  const uint64_t lower =
      at > 0 ? *std::max_element(group.begin(), group.begin() + static_cast<std::ptrdiff_t>(at)) : under;
  r.median = std::bit_cast<double>(lower) / 2 + upper / 2;
  return r;
}

std::vector<size_t> implausibleValues(const std::vector<double>& values) {
  std::vector<size_t> out;
  const double median = medianMagnitude(values);
  if (median == 0) return out;
  for (size_t i = 0; i < values.size(); ++i)
    if (isImplausible(values[i], median)) out.push_back(i);
  return out;
}

}  // namespace nestanova::summary
