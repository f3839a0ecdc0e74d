// The exact single-precision steps between binary32 values and decimal
// digits. They are part of the program's file formats: they decide the last
// digit a report field shows and the last bit of a value read from a file.
//
// A working number is a 32-bit significand S whose top bit is set (or S = 0)
// and a binary32 biased exponent E; its value is S × 2^(E − 158). A binary32
// value enters as its 24-bit significand followed by eight zero bits.
#pragma once

#include <array>
#include <cstdint>

namespace nestanova {

/// Rounds the working number (S, E) to binary32: the top 24 bits of S plus
/// bit 7 (the first dropped bit), so halfway and above round up in magnitude.
/// Returns +0.0 for S = 0 or a result below the exponent range; sets
/// `outOfRange` for a result of 2^128 or more.
float roundToSingle(uint32_t significand, int biasedExponent, bool& outOfRange);

/// a + b for non-negative binary32 values, by the aligned 32-bit significands.
///   addSingle(0.0000005f, 12.5f) -> 12.500000954
float addSingle(float a, float b);

/// x × 10^n for non-negative x and |n| ≤ 77, by n steps on a 32-bit
/// significand, rounded once at the end. Sets `outOfRange` (result 0.0) when
/// the magnitude reaches 2^128; a result below the range is 0.0.
float scaleByTen(float x, int n, bool& outOfRange);

/// For positive a: m with 0.1 ≤ m < 1 and e with a ≈ m × 10^e.
///   1.0 -> (0.1f, 1)     0.001 -> (.., −2)
struct DecimalNormal {
  float m;
  int e;
};
DecimalNormal normalizeDecimal(float a);

/// For 0.1 ≤ m < 1: the first eight decimals of m, truncated (D1 first).
std::array<uint8_t, 8> decimalDigits(float m);

}  // namespace nestanova
