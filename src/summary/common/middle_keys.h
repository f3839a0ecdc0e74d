// The two middle keys of a list of 64-bit keys, found by selection on their
// bits without a copy of the list: passes over it count the keys by 16 bits
// at a time from the top, narrowing to the group where the middle rank
// falls, and once that group is small (or every bit is found) one more pass
// gathers it and a selection among its keys ends the search. For doubles
// of one sign, their bits are keys in the numbers' order; a median of
// millions of values takes three or four passes and a few kilobytes. A
// list of at most 4096 keys (a bootstrap's resample, a small element) is
// gathered in the first pass and the selection is made among its keys at
// once, without the counts; a longer one is counted in that same pass.
//   keys {5, 1, 4, 2}    -> count 4, lower 2 (rank 1), upper 4 (rank 2)
//   keys {3, 9, 3}       -> count 3, lower 3, upper 3 (rank 1)
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nestanova::summary {

struct MiddleKeys {
  size_t count = 0;    ///< the keys given
  uint64_t lower = 0;  ///< the key of rank count / 2 − 1 (from 0, increasing), or the upper one when count is odd
  uint64_t upper = 0;  ///< the key of rank count / 2; both 0 when there is no key
};

/// The middle keys of the keys that `forEach(take)` gives, calling
/// take(key) for each; it is called once per pass and must give the same
/// keys each time.
template <class ForEach>
MiddleKeys middleKeys(const ForEach& forEach) {
  constexpr size_t Small = 4096;
  MiddleKeys m;
  // The middle keys of `keys`, all the keys given, by selection.
  const auto ofAll = [&m](std::vector<uint64_t>& keys) {
    m.count = keys.size();
    if (keys.empty()) return m;
    const auto h = static_cast<std::ptrdiff_t>(keys.size() / 2);
    std::nth_element(keys.begin(), keys.begin() + h, keys.end());
    m.upper = keys[static_cast<size_t>(h)];
    m.lower = keys.size() % 2 == 1 ? m.upper : *std::max_element(keys.begin(), keys.begin() + h);
    return m;
  };
  // The first pass gathers the keys while they are few; at the first key
  // beyond, the counts by the top 16 bits take over, for those gathered
  // and for the rest of the pass.
  std::vector<uint64_t> few;
  std::vector<size_t> counts;
  forEach([&](uint64_t k) {
    if (counts.empty()) {
      if (few.size() < Small) {
        few.push_back(k);
        return;
      }
      counts.assign(size_t{1} << 16, 0);
      for (const uint64_t f : few) ++counts[f >> 48];
      few = {};
    }
    ++counts[k >> 48];
  });
  if (counts.empty()) return ofAll(few);
  for (const size_t c : counts) m.count += c;
  if (m.count == 0) return m;
  const size_t h = m.count / 2;
  uint64_t prefix = 0, mask = 0;
  size_t below = 0;  // the keys under the groups taken
  for (int shift = 48;; shift -= 16) {
    uint64_t group = 0;
    while (below + counts[group] <= h) below += counts[group++];
    prefix |= group << shift;
    mask |= uint64_t{0xffff} << shift;
    if (counts[group] <= Small || shift == 0) break;
    std::fill(counts.begin(), counts.end(), 0);
    const int next = shift - 16;
    forEach([&](uint64_t k) {
      if ((k & mask) == prefix) ++counts[(k >> next) & 0xffff];
    });
  }
  std::vector<uint64_t> group;
  uint64_t under = 0;  // the largest key under the group
  forEach([&](uint64_t k) {
    if ((k & mask) == prefix) group.push_back(k);
    else if (k < prefix) under = std::max(under, k);
  });
  const size_t at = h - below;
  std::nth_element(group.begin(), group.begin() + static_cast<std::ptrdiff_t>(at), group.end());
  m.upper = group[at];
  if (m.count % 2 == 1) {
    m.lower = m.upper;
    return m;
  }
  m.lower = at > 0 ? *std::max_element(group.begin(), group.begin() + static_cast<std::ptrdiff_t>(at)) : under;
  return m;
}

}  // namespace nestanova::summary
