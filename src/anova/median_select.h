// The median of a list too long to keep, found by its bits: the values are
// produced again for each of three passes, and each pass narrows the
// binary32 bit pattern of the middle value(s) by 11, 11 and 10 bits, by
// counting how many values fall on each pattern. It is the value that
// `median` (anova.h) gives for the same list, since the median depends
// only on which values the list holds: the middle one, or the middle two
// summed and halved in one formula.
//
// Stored values hold no −0.0 and no not-a-number, so their order is that of
// their bit patterns taken as unsigned numbers once the negative ones are
// turned around: a key of b is b with the sign bit set for a positive value,
// ~b for a negative one.
//   1.0 -> 0xBF80'0000    0.0 -> 0x8000'0000    -1.0 -> 0x407F'FFFF
#pragma once

#include <bit>
#include <cstdint>

#include "anova/quiet_failures.h"
#include "base/real.h"
#include "base/trace.h"

namespace nestanova {
namespace medianSelect {

inline uint32_t keyOf(Real v) {
  const uint32_t b = std::bit_cast<uint32_t>(v.value);
  return (b & 0x8000'0000u) != 0 ? ~b : b | 0x8000'0000u;
}
inline Real valueOf(uint32_t key) {
  return Real{std::bit_cast<float>((key & 0x8000'0000u) != 0 ? key & 0x7FFF'FFFFu : ~key)};
}

/// The bits a pass looks at: the key shifted right by `shift`, of `width`
/// bits, among the keys whose bits above them are `prefix`.
struct Digit {
  int shift, width;
};
constexpr Digit kDigits[3] = {{21, 11}, {10, 11}, {0, 10}};

/// One order statistic being narrowed: its rank among the keys that share
/// `prefix` (the key's bits above the current digit).
struct Target {
  int64_t rank;
  uint32_t prefix = 0;
};

}  // namespace medianSelect

/// The median of the `count` values that `produce(f)` hands to f, in order,
/// one call per value; `produce` is called three times. Its first call may
/// raise failures; the later ones are quiet (QuietFailures), since they
/// make the same values again.
template <class Produce>
Real medianBySelection(int64_t count, Produce&& produce) {
  using namespace medianSelect;
  if (count <= 0) return Real{};
  // The upper middle value, and for an even count the lower one too.
  Target targets[2] = {{count / 2}, {count / 2 - 1}};
  const int wanted = count % 2 != 0 ? 1 : 2;
  for (int pass = 0; pass < 3; ++pass) {
    const Digit d = kDigits[pass];
    const uint32_t mask = (uint32_t{1} << d.width) - 1;
    const int high = d.shift + d.width;  // bits at and above it form the prefix
    // One count per target whose prefix differs from the first's.
    const bool shared = wanted == 1 || targets[1].prefix == targets[0].prefix;
    int64_t counts[2][1 << 11] = {};
    const auto tally = [&](Real v) {
      const uint32_t key = keyOf(v);
      const uint32_t prefix = high >= 32 ? 0 : key >> high;
      const uint32_t digit = (key >> d.shift) & mask;
      if (prefix == targets[0].prefix) ++counts[0][digit];
      else if (!shared && prefix == targets[1].prefix) ++counts[1][digit];
    };
    if (pass == 0) {
      produce(tally);
    } else {
      const QuietFailures quiet;
      produce(tally);
    }
    for (int t = 0; t < wanted; ++t) {
      const int64_t* c = counts[t == 1 && !shared ? 1 : 0];
      int64_t below = 0;
      uint32_t digit = 0;
      while (below + c[digit] <= targets[t].rank) below += c[digit++];
      targets[t].rank -= below;
      targets[t].prefix = (targets[t].prefix << d.width) | digit;
    }
  }
  const Real upper = valueOf(targets[0].prefix);
  if (wanted == 1) return upper;
  const Real lower = valueOf(targets[1].prefix);
  // The formula is median's: a failure in it shows median in the trace.
  const TracedRoutine traced(place::Median);
  return Real{(upper + lower) * Real{0.5f}};
}

}  // namespace nestanova
