// Checked single-precision arithmetic.
//
// Every named quantity, array element and running sum of the analysis is a
// `Real`: a binary32 value. A formula is written with ordinary operators on
// Reals; the operators yield a `Wide`, the formula's value carried in long
// double (64-bit significand) without rounding. Assigning a Wide to a Real
// stores it: one rounding to single precision, checked.
//
//   ss = ss + e * e;          // rounded once, after the addition
//   Real c{sqrt(Wide(n - 1) / n) * HuberK};   // rounded once, at the end
//
// The store rounds to nearest with a value exactly halfway rounded away from
// zero (the hardware would round ties to even):
//   1 + 2^-24 (halfway between 1 and 1 + 2^-23)  ->  1 + 2^-23
// A stored magnitude of 2^128 or more is the range failure 3/0 when the
// formula's last operation added or subtracted, 3/1 when it multiplied or
// divided; going on gives 0.0. A nonzero value below 2^-126 (the smallest
// normal binary32) is stored as 0.0 without a report, and a zero is always
// stored as +0.0. A division checks its divisor first (4/2, quotient 0.0), a
// square root its argument (4/34, root 0.0).
#pragma once

#include <bit>
#include <compare>
#include <cstdint>


#include "base/single.h"

namespace nestanova {

class Wide;

/// A stored single-precision quantity.
struct Real {
  float value = 0.0f;

  constexpr Real() = default;
  constexpr explicit Real(float v) : value(v) {}
  /// Stores a formula's value: one checked rounding.
  explicit Real(const Wide& w);
  Real& operator=(const Wide& w);
};

/// The kind of a formula's last operation, which names the range failure.
enum class LastOperation : uint8_t { none, addOrSubtract, multiplyOrDivide };

/// A formula's intermediate value, carried in long double.
class Wide {
 public:
  constexpr Wide(Real r) : value_(r.value) {}                                        // NOLINT
  constexpr Wide(int32_t n) : value_(static_cast<long double>(n)) {}                 // NOLINT: sizes convert exactly
  constexpr Wide(long double v, LastOperation op) : value_(v), last_(op) {}

  constexpr long double value() const { return value_; }
  constexpr LastOperation lastOperation() const { return last_; }

 private:
  long double value_;
  LastOperation last_ = LastOperation::none;
};

inline Wide operator+(Wide a, Wide b) { return {a.value() + b.value(), LastOperation::addOrSubtract}; }
inline Wide operator-(Wide a, Wide b) { return {a.value() - b.value(), LastOperation::addOrSubtract}; }
inline Wide operator-(Wide a) { return {-a.value(), a.lastOperation()}; }
inline Wide operator*(Wide a, Wide b) { return {a.value() * b.value(), LastOperation::multiplyOrDivide}; }
/// Raise 4/2 and 4/34 and give the substitute 0.0; kept out of line so that
/// the checked operators stay small enough to be inlined.
Wide divisionByZero();
Wide rootOfNegative(Wide a);

/// Division; a zero divisor (also 0 ÷ 0) is failure 4/2 and the quotient 0.0.
inline Wide operator/(Wide a, Wide b) {
  if (b.value() == 0) return divisionByZero();
  return {a.value() / b.value(), LastOperation::multiplyOrDivide};
}
/// Square root; a negative argument is failure 4/34 and the root 0.0.
inline Wide sqrt(Wide a) {
  if (a.value() < 0) return rootOfNegative(a);
  return {__builtin_sqrtl(a.value()), a.lastOperation()};
}
inline Wide abs(Wide a) { return {a.value() < 0 ? -a.value() : a.value(), a.lastOperation()}; }
inline Wide min(Wide a, Wide b) { return b.value() < a.value() ? b : a; }
inline Wide max(Wide a, Wide b) { return b.value() > a.value() ? b : a; }

inline bool operator==(Wide a, Wide b) { return a.value() == b.value(); }
inline std::partial_ordering operator<=>(Wide a, Wide b) { return a.value() <=> b.value(); }

/// The binary32 value nearest to v, ties away from zero, with the flush of
/// magnitudes below 2^-126 to +0.0. Sets `overflow` (and returns 0.0) when the
/// rounded magnitude is 2^128 or more.
float roundToStored(long double v, bool& overflow);

/// The store of every value that the fast path of Real::operator= leaves
/// to the exact rounding: ties, results outside the binades 2^-102 to 2^127,
/// zeros, infinities and not-a-numbers.
float storeExactly(const Wide& w);

// The hardware converts a long double to binary32 by rounding to nearest with
// ties to even. Away from a tie that is the nearest value, the same as ours,
// so only a tie needs the exact rounding. The difference d = v − y is exact
// (at most 40 significant bits), and v lies halfway between two binary32
// values exactly when |d| is half a unit in the last place of v's binade:
// half of y's unit, or a quarter of it when v rounded up to a power of two:
//   v = 1 + 2^-24            y = 1 (the even neighbour)   d = 2^-24, a tie
//   v = 2 − 2^-24            y = 2                        d = 2^-24, a tie
//   v = 1 + 2^-24 + 2^-40    y = 1 + 2^-23                no tie: y stands
// A quarter-unit difference that is no tie only costs the exact path.
// Binades below 2^-102 (half a unit would not be a normal binary32) and the
// overflow, flush and zero cases all take the exact path too.
inline Real& Real::operator=(const Wide& w) {
  const long double v = w.value();
  const float y = static_cast<float>(v);
  const uint32_t exponentBits = Single(y).bits() & Single::kExponentMask;
  if (exponentBits >= (25u << Single::kFractionBits) && exponentBits < Single::kExponentMask) {
    const long double d = v - y;
    const long double half = Single::fromBits(exponentBits - (24u << Single::kFractionBits)).value();
    const long double m = __builtin_fabsl(d);
    if (m != half && m + m != half) [[likely]] {
      value = y;
      return *this;
    }
  }
  value = storeExactly(w);
  return *this;
}

inline Real::Real(const Wide& w) { *this = w; }

/// 32-bit signed products and differences of sizes, formed without an
/// overflow check: they wrap around as two's complement.
constexpr int32_t wrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
constexpr int32_t wrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace nestanova
