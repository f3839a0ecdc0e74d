// The exact single-precision steps between binary32 values and decimal
// digits. They are part of the program's file formats: they decide the last
// digit a report field shows and the last bit of a value read from a file.
//
// A working number is a 32-bit significand S whose top bit is set (or S = 0)
// and a binary32 biased exponent E; its value is S × 2^(E − 158). A binary32
// value enters as its 24-bit significand followed by eight zero bits:
//   1.0f   ->  S = 0x8000'0000, E = 127
//   12.5f  ->  S = 0xC800'0000, E = 130
// A value below 2^-126 (which the program never stores) enters normalized,
// with E ≤ 0, so that the steps see its exact magnitude.
//
// Every step looks at its own bits only: there is no table of powers of ten
// and no arithmetic wider than 32 bits (37 bits inside `scaleByTen`).
#pragma once

#include <array>
#include <cstdint>

namespace nestanova {

/// Rounds the working number (S, E) to binary32: the top 24 bits of S plus
/// bit 7 (the first dropped bit), so halfway and above round up in magnitude.
/// Returns +0.0 for S = 0 or a result below the exponent range; sets
/// `outOfRange` for a result of 2^128 or more.
///   S             E     result
///   0x8000'0080   127   0x1.000002p+0   (halfway: away from zero)
///   0x8000'007F   127   0x1p+0          (below halfway: the rest is dropped)
///   0xFFFF'FF80   127   0x1p+1          (the carry makes 2^24: E grows)
///   0xFFFF'FF80   254   out of range, 0.0
///   0x8000'0000   0     0.0             (below 2^-126, no report)
/// `outOfRange` is assigned on every call. An S without its top bit set is
/// first shifted up (E lowered to match).
float roundToSingle(uint32_t significand, int biasedExponent, bool& outOfRange);

/// a + b for non-negative binary32 values, by the aligned 32-bit significands.
/// The smaller operand loses the bits shifted out; at an exponent difference
/// of 28 or more it is ignored. The sum is rounded by `roundToSingle`, which
/// makes the result the exact sum rounded to nearest, halfway away from zero.
///   addSingle(0.0000005f, 12.5f)    -> 12.500000954  (0x1.900002p+3)
///   addSingle(0.0005f, 12345.678f)  -> 12345.6787109375
///   addSingle(0.0005f, 9999.999f)   -> 10000.0
///   addSingle(1.0f, 0x1p-24f)       -> 0x1.000002p+0 (halfway: up)
/// A sum of 2^128 or more gives +infinity (the program's operands never reach
/// it: one of them is always a rounding half below 1).
float addSingle(float a, float b);

/// x × 10^n for non-negative x, by |n| steps on a 32-bit significand, rounded
/// once at the end. Sets `outOfRange` (result 0.0) when the magnitude reaches
/// 2^128; a result below the range is 0.0. `outOfRange` is assigned on every
/// call. The program's range is |n| ≤ 77; a larger |n| takes one step per
/// power just the same.
///   scaleByTen(x, 0)             -> x unchanged
///   scaleByTen(0.0f, n)          -> 0.0 for every n
///   scaleByTen(1.0f, -1)         -> 0.1f (0x1.99999ap-4)
///   scaleByTen(0x1p+127f, 1)     -> out of range
///
/// Step up (n > 0): S := S + S/4 with S/4 rounded by its first dropped bit,
/// E := E + 3; a 33-bit S is halved (its last bit dropped) and E grows by 1.
/// Step down (n < 0): Q := ⌊S × 256 / 10⌋, of 36 or 37 bits; k := 5 for a
/// 37-bit Q, else 4; S := ⌊Q / 2^k⌋, E := E + k − 8. Both steps keep S at 32
/// bits with its top bit set, so each step truncates a little:
///   1.0 ÷ 10: Q = ⌊2^39 / 10⌋ = 0xC'CCCC'CCCC, k = 4, S = 0xCCCC'CCCC,
///   rounded: 0xCC'CCCC + bit 7 (1) = 0xCC'CCCD, which is 0.1f.
float scaleByTen(float x, int n, bool& outOfRange);

/// The two steps of scaleByTen on a working number (S, E) whose S has its
/// top bit set, 2^31 ≤ S < 2^32, held in 64 bits; S keeps its top bit set
/// after either step. Shared with the one-pass reading of plain numbers
/// (plain_number.h), which must take exactly these steps.
///   stepUp:   S := S + S/4 (S/4 rounded by its first dropped bit), E + 3;
///             a 33-bit S is halved, its last bit dropped, E + 1
///             S = 0x8000'0000 (1.0) -> 0xA000'0000, E + 3 (10.0)
///   stepDown: Q := ⌊S × 256 / 10⌋, 36 or 37 bits since 2^35.6 ≤ Q < 2^36.7;
///             k := 5 for a 37-bit Q, else 4; S := ⌊Q / 2^k⌋, E + k − 8
inline void stepUp(uint64_t& s, int& e) {
  const uint64_t quarter = (s >> 2) + ((s >> 1) & 1u);  // first dropped bit rounds it
  s += quarter;
  e += 3;
  if ((s >> 32) != 0) {  // 33 bits: halve, dropping the last bit
    s >>= 1;
    ++e;
  }
}
inline void stepDown(uint64_t& s, int& e) {
  const uint64_t q = (s << 8) / 10;
  // Q < 2^37, so bit 36 alone tells the two cases apart, without a branch:
  // which of them a step meets is as good as random.
  const int k = 4 + static_cast<int>(q >> 36);
  s = q >> k;
  e += k - 8;
}

/// The first estimate of a decimal exponent from a binary one q:
/// ⌊(q − 1) × 77 / 256⌋ + 1 for q > 0, q × 77 / 256 truncated otherwise,
/// 77/256 ≈ log10(2) (0.30078 for 0.30103). For a value 2^q × [0.5, 1) it is
/// the exponent e of m × 10^e with 0.1 ≤ m < 1, or one off from it.
///   q = 1 -> 1     q = 4 -> 1     q = 0 -> 0     q = −3 -> 0     q = −9 -> −2
constexpr int decimalExponentEstimate(int q) { return q > 0 ? (q - 1) * 77 / 256 + 1 : q * 77 / 256; }

/// For positive a: m with 0.1f ≤ m < 1 and e with a ≈ m × 10^e. A first
/// estimate of e from the binary exponent, then one step of ten at a time.
///   1.0    -> (0.1f, 1)
///   0.001  -> (0.1f, −2)
///   12.5   -> (0.125, 2)
/// A zero (outside the domain) gives (0.0, 0).
struct DecimalNormal {
  float m;
  int e;
};
DecimalNormal normalizeDecimal(float a);

/// For 0.1 ≤ m < 1: the first eight decimals of m, truncated (D1 first).
/// F = m × 2^32 is taken apart bit by bit, least significant first, into nine
/// decimal cells, each halving step an exact long division by two; the ninth
/// digit is dropped at the end.
///   0.5f          -> 5 0 0 0 0 0 0 0
///   0.1f          -> 1 0 0 0 0 0 0 0   (0.100000001490116)
///   0x1.fffffep-1 -> 9 9 9 9 9 9 9 4   (0.99999994039)
/// Outside the domain the result is all zeros.
std::array<uint8_t, 8> decimalDigits(float m);

}  // namespace nestanova
