// The operations of the Huber sweep carried in double instead of long
// double, and stored with the same roundings and failures as the formulas
// of base/real.h; the reasons each is exact stand beside it.
#pragma once

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__) && !defined(__clang__)
#include <emmintrin.h>
#endif

#include "base/real.h"

namespace nestanova {

// One operation on stored values, carried in double instead of long double.
// The double s nearest to the exact result rounds to the same binary32 as the
// long double would, and the hardware's ties-to-even conversion of s gives it,
// unless s lies exactly halfway between two binary32 values: since every such
// midpoint is itself a double, neither s nor the long double result can pass
// from one side of a midpoint to the other, and only s = midpoint is in doubt.
// A midpoint that is the exact result (the rounding error of s is 0) is a
// true tie and goes away from zero; any other midpoint, the flush below
// 2^-126 and the overflow take the formula's own long double path, raising
// what it raises. The operands must make the double operation exact up to
// its one rounding: a sum or difference of two stored values, or a stored
// value plus the (exact) square of one.
//   1 + 2^-24             exact midpoint: away from zero, 1 + 2^-23
//   1 + 2^-24 + 2^-40     no midpoint: the conversion gives 1 + 2^-23
//   (2^-24 + 2^-60) + 1   s = 1 + 2^-24, not exact: the long double path
namespace fastStore {
/// True, with the stored value in `out`, when s can be converted directly.
/// `exact()` tells, for a midpoint only, whether s is the exact result: a
/// true tie, which goes away from zero.
template <class Exact>
inline bool convert(double s, Exact exact, float& out) {
  const uint64_t bits = std::bit_cast<uint64_t>(s);
  constexpr uint64_t belowBinary32 = (uint64_t{1} << 29) - 1;  // the 29 fraction bits binary32 lacks
  float y = static_cast<float>(s);
  const double magnitude = std::fabs(s);
  if (!(magnitude > FLT_MIN) || !(y - y == 0.0f)) [[unlikely]]
    return false;
  if ((bits & belowBinary32) == (uint64_t{1} << 28)) {
    if (!exact()) return false;
    // The even neighbour may lie toward zero; the tie goes to the other one.
    const float away = y < 0 ? -y : y;
    if (static_cast<double>(away) < magnitude) y = std::bit_cast<float>(std::bit_cast<uint32_t>(y) + 1);
    if (!(y - y == 0.0f)) return false;
  }
  out = y;
  return true;
}

/// Whether s = a + b exactly (Knuth's two-sum: the rounding error is 0).
inline bool sumIsExact(double a, double b, double s) {
  const double bPart = s - a;
  return (a - (s - bPart)) + (b - bPart) == 0.0;
}
}  // namespace fastStore

// Binary32 rounding done on doubles. A double s whose magnitude lies in the
// normal binary32 range is rounded to 24 significant bits, ties away from
// zero, by adding half a binary32 unit (2^28 units of the double) to its
// magnitude bits and clearing the 29 bits that binary32 lacks; a carry runs
// into the exponent by itself. This is the store of s (roundToStored) for
// every such s, and the store of an operation's exact value X whenever s is
// the double nearest to X and either s = X or s is no binary32 midpoint
// (every midpoint being a double, s and X then lie between the same two).
//   1 + 2^-24            midpoint: 1 + 2^-23 (the hardware: 1)
//   1 + 2^-24 − 2^-52    below it: 1
//   2 − 2^-24            midpoint: 2, carried into the exponent
//   −(1 + 2^-24)         −(1 + 2^-23): the magnitude rounds up
namespace fastStore {
constexpr uint64_t belowBinary32 = (uint64_t{1} << 29) - 1;  ///< the 29 fraction bits binary32 lacks
constexpr uint64_t halfBinary32Unit = uint64_t{1} << 28;

/// s rounded to binary32 precision, ties away from zero, as a double; for
/// 2^-126 ≤ |s| < 2^128 − 2^103 (and +0.0, which stays).
inline double roundedAway(double s) {
#if defined(__SSE2__) && !defined(__clang__)
  // The same integer steps in a vector register, where s already is: a
  // round trip through a general register would lengthen the running sums'
  // dependency chains by several cycles per term.
  // s taken as the low lane as it stands; the upper lane is never read.
  // (g++ only: clang 14 cannot compile this operand tie, and it keeps the
  // plain form below in vector registers by itself.)
  __m128d lane;
  asm("" : "=x"(lane) : "0"(s));
  const __m128i bits = _mm_castpd_si128(lane);
  const __m128i rounded = _mm_and_si128(_mm_add_epi64(bits, _mm_set1_epi64x(halfBinary32Unit)),
                                        _mm_set1_epi64x(static_cast<int64_t>(~belowBinary32)));
  return _mm_cvtsd_f64(_mm_castsi128_pd(rounded));
#else
  return std::bit_cast<double>((std::bit_cast<uint64_t>(s) + halfBinary32Unit) & ~belowBinary32);
#endif
}

/// Whether s (in the normal binary32 range) lies exactly halfway between two
/// binary32 values.
inline bool isMidpoint(double s) { return (std::bit_cast<uint64_t>(s) & belowBinary32) == halfBinary32Unit; }

/// Whether the nearest binary32 to t = a + q, with q = b × (1/n) carried in
/// double (a, b stored, n ≥ 1, 1/n the double nearest to it), certainly is
/// Real{a + b / n}. The formula's long double value v and t both lie within
/// E = |q| × 2^-50 + 2 ulp(t) of the exact value: q errs by less than
/// |q| × 2^-51 (two roundings), the sum by half an ulp of t, and v by two
/// long double roundings, less than |q| × 2^-63 + 2^-10 ulp(t). When t is
/// farther than E from every binary32 midpoint, v lies between the same two
/// midpoints and rounds as t does; a magnitude of t from 2^-125 up to below
/// the top midpoint 2^128 − 2^103 keeps v clear of the flush and of the
/// overflow. The distance to the nearest midpoint of t's binade is read from
/// t's 29 low bits, in units of ulp(t), and capped at 2^25 units, so that E
/// also stays below the distance to the finer midpoints of the binade below.
///   t = 1 + 2^-23           a binary32, 2^28 units from a midpoint: safe
///   t = 1 + 2^-24           a midpoint: not safe
///   t = 1 + 2^-24 + 2^-50   4 units off one: not safe (E is at least 2 units)
inline bool quotientSumIsSafe(double t, double q) {
  const uint64_t bits = std::bit_cast<uint64_t>(t);
  constexpr auto midpoint = static_cast<int64_t>(halfBinary32Unit);
  constexpr uint64_t low = std::bit_cast<uint64_t>(0x1p-125) << 1;
  constexpr uint64_t high = std::bit_cast<uint64_t>(0x1.ffffffp127) << 1;
  const uint64_t twice = bits << 1;
  if (!(twice - low < high - low)) return false;  // low ≤ twice < high
  const int64_t offset = static_cast<int64_t>(bits & belowBinary32) - midpoint;
  const int64_t distance = std::min(offset < 0 ? -offset : offset, int64_t{1} << 25);
  const double ulp = std::bit_cast<double>(bits & 0x7FF0'0000'0000'0000u) * 0x1p-52;
  const double reach = std::fabs(q) * 0x1p-50 + 2 * ulp;
  return static_cast<double>(distance) * ulp > reach;
}
}  // namespace fastStore

/// Real{a + b / n}, bit for bit and failure for failure, given `reciprocal`,
/// the double 1.0 / n (computed once by the caller for many sums). The
/// quotient is carried in double unless the result lies too near a binary32
/// midpoint (for n a power of two: on one that is no true tie) or the ends
/// of the range; there, and for any n below 1, the formula's own long double
/// path runs and raises what it raises.
inline Real sumOfQuotient(Real a, Real b, int32_t n, double reciprocal) {
  Real r;
  if (n > 0) [[likely]] {
    const double q = static_cast<double>(b.value) * reciprocal;
    const double t = a.value + q;
    if (fastStore::quotientSumIsSafe(t, q)) [[likely]] {
      r.value = static_cast<float>(t);
      return r;
    }
    // For n a power of two, q is b / n exactly (b's digits moved, and no
    // quotient of a stored b is below 2^-157, far inside double's range),
    // so t is a + q with one rounding, like sumOf's sum, and is stored the
    // same way: directly, or as a true tie when the two-sum finds it exact.
    //   a = 1, b = 2^-23, n = 2: t = 1 + 2^-24 exactly, a tie: 1 + 2^-23
    if ((n & (n - 1)) == 0 &&
        fastStore::convert(t, [&] { return fastStore::sumIsExact(a.value, q, t); }, r.value))
      return r;
  }
  r = Wide(a) + Wide(b) / n;
  return r;
}

// The store of a sum of two stored values without a branch on the
// midpoint, which a sum of two values of one binade lies on half of the
// time: s = a + b rounded away from zero (fastStore::roundedAway) is the
// nearest binary32 where s is no midpoint, and the one away from zero where
// s is a midpoint, which is then a true tie. For s ≠ a + b the two values
// must lie 29 or more binades apart (two 24-bit significands fit in 53 bits
// otherwise), and a + b is then within 1/32 of a binary32 unit of the larger
// one, a binary32 value itself, and so is s: no midpoint lies that near.
// The range tests are convert's: |s| above 2^-126 and the rounded magnitude
// below 2^128 (the top midpoint 2^128 − 2^103 rounds to 2^128 both ways).
//   1 + 2^-24    a tie: 1 + 2^-23
//   2^128 − 2^103 rounded to 2^128: the formula's path, a range failure
namespace fastStore {
/// True, with the store of a + b in `rounded` (as a double), when the sum
/// s = a + b of two stored values can be stored without the formula.
inline bool storedSum(double s, double& rounded) {
  rounded = roundedAway(s);
  // Magnitudes by clearing the sign bit: a comparison with 0 would be a
  // branch, taken for half of the differences.
  const double magnitude = std::fabs(s);
  const double roundedMagnitude = std::fabs(rounded);
  return (magnitude > FLT_MIN) & (roundedMagnitude < 0x1p128);
}
}  // namespace fastStore

/// Real{a + b}, bit for bit and failure for failure.
inline Real sumOf(Real a, Real b) {
  Real r;
  double rounded;
  if (fastStore::storedSum(static_cast<double>(a.value) + b.value, rounded)) [[likely]]
    r.value = static_cast<float>(rounded);
  else
    r = Wide(a) + b;
  return r;
}
/// Real{a − b}, bit for bit and failure for failure.
inline Real differenceOf(Real a, Real b) {
  Real r;
  double rounded;
  if (fastStore::storedSum(static_cast<double>(a.value) - b.value, rounded)) [[likely]]
    r.value = static_cast<float>(rounded);
  else
    r = Wide(a) - b;
  return r;
}

/// Real{v[0] + v[1] + …} as acc = acc + v[k] stores it for k = 0 .. n − 1
/// from acc = 0, bit for bit and failure for failure: sumOf step by step,
/// the sum carried as the double of its stored value.
inline Real sumOfValues(const Real* v, int32_t n) {
  double acc = 0.0;
  for (int32_t k = 0; k < n; ++k) {
    double rounded;
    if (fastStore::storedSum(acc + v[k].value, rounded)) [[likely]] {
      acc = rounded;
    } else {
      const Real r{Wide(Real{static_cast<float>(acc)}) + v[k]};
      acc = r.value;
    }
  }
  return Real{static_cast<float>(acc)};
}
/// Real{a + b × b}, bit for bit and failure for failure.
inline Real sumOfSquare(Real a, Real b) {
  Real r;
  const double square = static_cast<double>(b.value) * b.value;  // exact: 48 bits at most
  const double s = a.value + square;
  if (!fastStore::convert(s, [&] { return fastStore::sumIsExact(a.value, square, s); }, r.value)) [[unlikely]]
    r = Wide(a) + Wide(b) * b;
  return r;
}


// The classical analysis's formulas in double. A quotient of a stored value
// by a size n ≥ 1 is never a binary32 midpoint (a midpoint has 25
// significant bits, and a × 2^k / odd cannot be one when a has 24), so the
// double q nearest to it rounds as the formula's long double does unless q
// itself lies on a midpoint, where both sides are in doubt: every midpoint
// is a double, so q, the long double value and the exact one lie between
// the same two midpoints otherwise.
//   a = 3, n = 2: q = 1.5 exactly, stored as it is
// A sum of squared differences acc + (b − c)² with acc ≥ 0 has no
// cancellation: the double s errs from the exact value X by less than
// 5 × 2^-53 × s (the difference, the square and the sum each rounded once),
// the long double value by less than 2^-61 × s, so both lie within 8 units
// of s's last place; when s is more than 16 such units from every binary32
// midpoint, and 2^-125 ≤ s ≤ the largest binary32 (no flush, no overflow),
// all three round to the same binary32 value.
//   1 + (2^-12 − 2^-49)² = 1 + 2^-24 − 2^-60 + 2^-98: the double s is the
//   midpoint 1 + 2^-24, the long double stays below it (stored: 1); s is
//   in doubt, and the formula runs
namespace fastStore {
/// Whether |s| lies in [2^-125, the largest binary32] and more than `units`
/// units of its last place from every binary32 midpoint.
inline bool clearOfMidpoints(double s, int64_t units) {
  const double magnitude = std::fabs(s);
  if (!(magnitude >= 0x1p-125 && magnitude <= 0x1.fffffep127)) return false;
  const int64_t offset = static_cast<int64_t>(std::bit_cast<uint64_t>(s) & belowBinary32) -
                         static_cast<int64_t>(halfBinary32Unit);
  return (offset < 0 ? -offset : offset) > units;
}
}  // namespace fastStore

/// Real{a / n}, bit for bit and failure for failure; n below 1 takes the
/// formula's own path (a division by zero for n = 0).
inline Real quotientOf(Real a, int32_t n) {
  Real r;
  if (n > 0) [[likely]] {
    const double q = static_cast<double>(a.value) / n;
    const double magnitude = std::fabs(q);
    if (magnitude >= 0x1p-126 && !fastStore::isMidpoint(q)) [[likely]] {
      r.value = static_cast<float>(q);
      return r;
    }
  }
  r = Wide(a) / n;
  return r;
}

/// Real{a + (b − c) × (b − c)} for a ≥ 0, bit for bit and failure for
/// failure (any other a takes the formula's own path).
inline Real sumOfSquaredDifference(Real a, Real b, Real c) {
  Real r;
  const double d = static_cast<double>(b.value) - c.value;
  const double s = a.value + d * d;
  if (a.value >= 0.0f && fastStore::clearOfMidpoints(s, 16)) [[likely]] {
    r.value = static_cast<float>(s);
    return r;
  }
  r = Wide(a) + (Wide(b) - c) * (Wide(b) - c);
  return r;
}

/// acc after acc = acc + (v[k] − c) × (v[k] − c) for k = 0 .. n − 1 in
/// turn, bit for bit and failure for failure: sumOfSquaredDifference step
/// by step, the sum carried as the double of its stored value (a result
/// clear of midpoints rounds to it by fastStore::roundedAway, in two integer
/// steps, which keeps the chain of additions short).
inline Real sumOfSquaredDifferences(Real acc, const Real* v, int32_t n, Real c) {
  double a = acc.value;
  const double at = c.value;
  for (int32_t k = 0; k < n; ++k) {
    const double d = static_cast<double>(v[k].value) - at;
    const double s = a + d * d;
    if (a >= 0.0 && fastStore::clearOfMidpoints(s, 16)) [[likely]] {
      a = fastStore::roundedAway(s);
    } else {
      const Real r{Wide(Real{static_cast<float>(a)}) + (Wide(v[k]) - c) * (Wide(v[k]) - c)};
      a = r.value;
    }
  }
  return Real{static_cast<float>(a)};
}

/// Real{|a − b|}, bit for bit and failure for failure: the store rounds a
/// magnitude alike whatever its sign, and a zero is +0.0 either way.
inline Real magnitudeOfDifference(Real a, Real b) {
  Real r = differenceOf(a, b);
  r.value = std::fabs(r.value);  // the sign bit cleared, without a branch
  return r;
}

}  // namespace nestanova
