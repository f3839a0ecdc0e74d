#include "textio/decimal_steps.h"

#include <bit>
#include <cstddef>
#include <limits>
#include <utility>

#include "base/single.h"

namespace nestanova {
namespace {

/// The bias between a working number's exponent and its 32-bit significand:
/// value = S × 2^(E − WorkingBias).
constexpr int WorkingBias = 158;
/// The eight zero bits that follow a binary32 significand in S.
constexpr int GuardBits = 32 - (Single::kFractionBits + 1);

/// A working number: S × 2^(E − 158).
struct Working {
  uint32_t s;
  int e;
};

/// A positive finite binary32 as a working number. A subnormal (exponent
/// field 0) is shifted up until its top bit is set; its E then lies at or
/// below 0:
///   0x1p-149 (fraction 1)  ->  S = 0x8000'0000, E = 9 − 31 = −22
Working toWorking(float x) {
  const Single v(x);
  if (v.biasedExponent() == 0) {
    const uint32_t fraction = v.significand();
    const int shift = std::countl_zero(fraction);
    // fraction × 2^-149 = (fraction << shift) × 2^(E − 158)
    return {fraction << shift, WorkingBias - 149 - shift};
  }
  return {v.significand() << GuardBits, v.biasedExponent()};
}

}  // namespace

float roundToSingle(uint32_t significand, int biasedExponent, bool& outOfRange) {
  outOfRange = false;
  if (significand == 0) return 0.0f;
  const int shift = std::countl_zero(significand);
  // S × 2^(E − 158) = (S × 2^32 / 2^63) × 2^(E − 127), with S's top bit at bit 63.
  return roundToBinary32(false, uint64_t{significand} << (32 + shift), biasedExponent - shift, outOfRange);
}

float addSingle(float a, float b) {
  if (a == 0.0f) return b;
  if (b == 0.0f) return a;
  Working x = toWorking(a);
  Working y = toWorking(b);
  if (x.e < y.e) std::swap(x, y);
  const int difference = x.e - y.e;
  uint64_t sum = x.s;
  // At a difference of 28 or more the smaller operand would contribute at
  // most bits 0 to 3 of the sum, which the rounding never looks at.
  if (difference < 28) sum += y.s >> difference;
  int e = x.e;
  if ((sum >> 32) != 0) {  // 33 bits: halve, dropping the last bit
    sum >>= 1;
    ++e;
  }
  bool outOfRange;
  const float result = roundToSingle(static_cast<uint32_t>(sum), e, outOfRange);
  return outOfRange ? std::numeric_limits<float>::infinity() : result;
}

float scaleByTen(float x, int n, bool& outOfRange) {
  outOfRange = false;
  if (x == 0.0f) return 0.0f;
  if (n == 0) return x;
  const Working w = toWorking(x);
  uint64_t s = w.s;
  int e = w.e;
  for (int i = 0; i < n; ++i) stepUp(s, e);
  for (int i = 0; i > n; --i) stepDown(s, e);
  return roundToSingle(static_cast<uint32_t>(s), e, outOfRange);
}

DecimalNormal normalizeDecimal(float a) {
  if (!(a > 0.0f)) return {0.0f, 0};
  // The binary exponent q of a as 2^q × [0.5, 1):
  //   a = 1.0: q = 1, r = 1        a = 0.001: q = −9, r = −2
  int r = decimalExponentEstimate(Single(a).biasedExponent() - 126);
  bool outOfRange;  // a power of ten near 1/a cannot leave the range
  float m = scaleByTen(a, -r, outOfRange);
  constexpr float Tenth = 0.1f;  // 0.100000001490116
  while (m < Tenth && m > 0.0f) {
    m = scaleByTen(m, 1, outOfRange);
    --r;
  }
  while (m >= 1.0f) {
    m = scaleByTen(m, -1, outOfRange);
    ++r;
  }
  return {m, r};
}

std::array<uint8_t, 8> decimalDigits(float m) {
  std::array<uint8_t, 8> digits{};
  const Single v(m);
  // m = F / 2^32 with F the significand and its guard bits, shifted right by
  // 0 (for [0.5, 1)) to 3 (for [0.1, 0.125)) places: no bit is lost.
  const int shift = 126 - v.biasedExponent();
  if (shift < 0 || shift > 3) return digits;
  const uint32_t f = (v.significand() << GuardBits) >> shift;

  // Cells D1..D9 hold N = D1..D9 as a decimal fraction N / 10^9. Taking one
  // bit b of F, least significant first, sets N := ⌊(N + b × 10^9) / 2⌋, a
  // long division of the digit string by two from D1 down. Since
  // ⌊⌊y⌋ / 2⌋ = ⌊y / 2⌋, after all 32 bits N = ⌊F × 10^9 / 2^32⌋ exactly,
  // and D1..D8 are the first eight decimals of F / 2^32, truncated:
  //   F = 2^31 (0.5): only the last bit is set, and it gives D1 = 10 / 2 = 5.
  unsigned cells[9] = {};
  for (int bit = 0; bit < 32; ++bit) {
    unsigned carry = (f >> bit) & 1u;
    for (unsigned& cell : cells) {
      const unsigned t = cell + 10 * carry;
      carry = t & 1u;
      cell = t >> 1;
    }
  }
  for (size_t j = 0; j < digits.size(); ++j) digits[j] = static_cast<uint8_t>(cells[j]);
  return digits;
}

}  // namespace nestanova
