// The exact single-precision steps between binary32 values and decimal
// digits: the worked examples, and seeded samples checked against exact
// integer references written here from the rules themselves (the platform's
// printf and strtof round ties to even and are never used).
//
// Configured with -DNESTANOVA_EXHAUSTIVE_DECIMAL=ON, the sweep of
// decimalDigits covers every binary32 in [0.1, 1) (about 28.5 million
// values, some 9 seconds in an optimized build) instead of every 997th.
#include "textio/decimal_steps.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "base/single.h"
#include "test_support.h"

namespace nestanova {
namespace {

using U128 = unsigned __int128;

float fromBits(uint32_t bits) { return std::bit_cast<float>(bits); }

std::string hex(float x) {
  char text[48];
  std::snprintf(text, sizeof text, "%a", static_cast<double>(x));
  return text;
}

std::string digitText(const std::array<uint8_t, 8>& digits) {
  std::string text;
  for (const uint8_t d : digits) text += static_cast<char>('0' + d);
  return text;
}

/// A positive finite binary32 as an integer times a power of two, taken
/// apart with frexp: x = m × 2^p with m a 24-bit integer (subnormals too).
struct Exact {
  uint64_t m;
  int p;
};
Exact exactOf(float x) {
  int e;
  const double f = std::frexp(static_cast<double>(x), &e);  // x = f × 2^e, 0.5 ≤ f < 1
  return {static_cast<uint64_t>(std::ldexp(f, 24)), e - 24};
}

int bitLength(U128 v) {
  int n = 0;
  while (v != 0) {
    v >>= 1;
    ++n;
  }
  return n;
}

/// n × 2^p as a binary32, for a 24-bit n: the exact value when it lies in
/// the normal range; 0 below it; `outOfRange` at 2^128 or more.
float binary32Of(uint64_t n, int p, bool& outOfRange) {
  outOfRange = false;
  const long double v = std::ldexp(static_cast<long double>(n), p);
  if (v >= 0x1p128L) {
    outOfRange = true;
    return 0.0f;
  }
  if (v < 0x1p-126L) return 0.0f;
  return static_cast<float>(v);  // exact: 24 bits in the normal range
}

/// v × 2^p rounded to 24 significant bits, halfway away from zero.
float roundHalfUp(U128 v, int p, bool& outOfRange) {
  const int drop = bitLength(v) - 24;
  if (drop > 0) {
    v = (v + (U128{1} << (drop - 1))) >> drop;
    p += drop;
    if (bitLength(v) > 24) {
      v >>= 1;
      ++p;
    }
  }
  return binary32Of(static_cast<uint64_t>(v), p, outOfRange);
}

/// The reference for scaleByTen, n ≠ 0: the value is carried as a 32-bit
/// integer S times 2^p. A step up takes 10·S exactly and keeps it in units
/// of 8, halves rounding up ((10·S + 4) / 8 = S + S/4 rounded), then a
/// 33-bit result is truncated by one bit. A step down takes S / 10 exactly
/// (as ⌊S·2^40 / 10⌋) and truncates it to 32 significant bits. The end
/// result keeps 24 bits, halfway rounding up.
float referenceScale(float x, int n, bool& outOfRange) {
  outOfRange = false;
  if (x == 0.0f) return 0.0f;
  const Exact e = exactOf(x);
  U128 s = U128{e.m} << (32 - bitLength(e.m));
  int p = e.p - (32 - bitLength(e.m));
  for (int i = 0; i < n; ++i) {
    s = (10 * s + 4) / 8;
    p += 3;
    if (bitLength(s) > 32) {
      s >>= 1;
      ++p;
    }
  }
  for (int i = 0; i > n; --i) {
    U128 q = (s << 40) / 10;
    int qp = p - 40;
    const int excess = bitLength(q) - 32;
    q >>= excess;
    qp += excess;
    s = q;
    p = qp;
  }
  return roundHalfUp(s, p, outOfRange);
}

/// The reference for addSingle: the exact sum, rounded half away from zero.
float referenceAdd(float a, float b) {
  Exact x = exactOf(a), y = exactOf(b);
  if (x.p < y.p) std::swap(x, y);
  bool outOfRange;
  if (x.p - y.p > 64) return roundHalfUp(x.m, x.p, outOfRange);  // y lies far below the rounding bit
  const U128 sum = (U128{x.m} << (x.p - y.p)) + y.m;
  return roundHalfUp(sum, y.p, outOfRange);
}

/// The reference for decimalDigits: ⌊F × 10^8 / 2^32⌋ with F = m × 2^32.
std::array<uint8_t, 8> referenceDigits(float m) {
  const uint64_t f = static_cast<uint64_t>(std::ldexp(static_cast<double>(m), 32));
  uint64_t n = static_cast<uint64_t>((U128{f} * 100'000'000u) >> 32);
  std::array<uint8_t, 8> digits{};
  for (int j = 7; j >= 0; --j) {
    digits[static_cast<size_t>(j)] = static_cast<uint8_t>(n % 10);
    n /= 10;
  }
  return digits;
}

/// A seeded positive normal binary32 with its exponent field in [low, high].
float randomNormal(std::mt19937& rng, int low, int high) {
  const uint32_t fraction = static_cast<uint32_t>(rng()) & Single::kFractionMask;
  const auto span = static_cast<uint32_t>(high - low + 1);
  const auto exponent = static_cast<uint32_t>(low) + static_cast<uint32_t>(rng()) % span;
  return fromBits((exponent << Single::kFractionBits) | fraction);
}

// ---- roundToSingle ------------------------------------------------------------

TEST(RoundToSingle, FirstDroppedBitRoundsUp) {
  struct Case {
    const char* name;
    uint32_t s;
    int e;
    float expected;
    bool outOfRange;
  };
  const Case cases[] = {
      {"exact", 0xC800'0000u, 130, 12.5f, false},
      {"halfway rounds away from zero", 0x8000'0080u, 127, 0x1.000002p0f, false},
      {"halfway with odd last bit", 0x8000'0180u, 127, 0x1.000004p0f, false},
      {"below halfway, rest dropped", 0x8000'007Fu, 127, 1.0f, false},
      {"above halfway", 0x8000'00FFu, 127, 0x1.000002p0f, false},
      {"carry makes 2^24", 0xFFFF'FF80u, 127, 2.0f, false},
      {"largest finite", 0xFFFF'FF00u, 254, 0x1.fffffep127f, false},
      {"carry out of the range", 0xFFFF'FF80u, 254, 0.0f, true},
      {"beyond the range", 0x8000'0000u, 255, 0.0f, true},
      {"smallest normal", 0x8000'0000u, 1, 0x1p-126f, false},
      {"carry up to the smallest normal", 0xFFFF'FF80u, 0, 0x1p-126f, false},
      {"below the range", 0xFFFF'FF00u, 0, 0.0f, false},
      {"zero", 0u, 127, 0.0f, false},
  };
  for (const Case& c : cases) {
    bool outOfRange = !c.outOfRange;
    const float got = roundToSingle(c.s, c.e, outOfRange);
    EXPECT_EQ(bitsOf(got), bitsOf(c.expected)) << c.name << ": got " << hex(got) << " want " << hex(c.expected);
    EXPECT_EQ(outOfRange, c.outOfRange) << c.name;
  }
}

// ---- addSingle ------------------------------------------------------------------

TEST(AddSingle, WorkedExamples) {
  struct Case {
    const char* name;
    float a, b, expected;
  };
  const Case cases[] = {
      {"rounding half of six decimals", 0.0000005f, 12.5f, 0x1.900002p3f},  // 12.500000954
      {"rounding half of three decimals", 0.0005f, 12345.678f, 0x1.81cd6ep13f},  // 12345.6787109375
      {"carries into a fifth integer digit", 0.0005f, 9999.999f, 10000.0f},
      {"zero gives the other", 0.0f, 0x1.fffffep127f, 0x1.fffffep127f},
      {"other zero", 3.0f, 0.0f, 3.0f},
      {"halfway rounds up", 1.0f, 0x1p-24f, 0x1.000002p0f},
      {"below halfway", 1.0f, 0x1.fffffep-25f, 1.0f},
      {"33-bit sum", 0x1.fffffep0f, 0x1.fffffep0f, 0x1.fffffep1f},
      {"33-bit sum, halfway", 0x1.fffffep0f, 0x1p0f, 0x1.8p1f},
      {"difference 28 ignored", 1.0f, 0x1.fffffep-28f, 1.0f},
  };
  for (const Case& c : cases) {
    const float got = addSingle(c.a, c.b);
    EXPECT_EQ(bitsOf(got), bitsOf(c.expected)) << c.name << ": got " << hex(got) << " want " << hex(c.expected);
  }
}

TEST(AddSingle, IsTheExactSumRoundedHalfUp) {
  std::mt19937 rng(20240611);
  int mismatches = 0;
  for (int i = 0; i < 200'000 && mismatches < 10; ++i) {
    const float a = randomNormal(rng, 1, 253);
    // b within 40 binary places of a, where the alignment loses bits.
    const int ea = Single(a).biasedExponent();
    const float b = randomNormal(rng, std::max(1, ea - 40), std::min(253, ea + 2));
    const float got = addSingle(a, b);
    const float want = referenceAdd(a, b);
    if (bitsOf(got) != bitsOf(want)) {
      ++mismatches;
      ADD_FAILURE() << std::hexfloat << a << " + " << b << ": got " << got << " want " << want;
    }
  }
}

// ---- scaleByTen -------------------------------------------------------------------

TEST(ScaleByTen, WorkedExamples) {
  struct Case {
    const char* name;
    float x;
    int n;
    float expected;
    bool outOfRange;
  };
  const Case cases[] = {
      {"n = 0 leaves x", 0x1.81cd6cp13f, 0, 0x1.81cd6cp13f, false},
      {"n = 0 leaves the largest", 0x1.fffffep127f, 0, 0x1.fffffep127f, false},
      {"zero up", 0.0f, 77, 0.0f, false},
      {"zero down", 0.0f, -77, 0.0f, false},
      {"one tenth", 1.0f, -1, 0x1.99999ap-4f, false},
      {"ten", 1.0f, 1, 10.0f, false},
      {"10^10 is exact", 1.0f, 10, 1e10f, false},
      {"past the top", 0x1p127f, 1, 0.0f, true},
      {"largest times ten", 0x1.fffffep127f, 1, 0.0f, true},
      {"below the range", 0x1p-126f, -1, 0.0f, false},
      {"10^38 from 1", 1.0f, 38, 0x1.2ced32p126f, false},
      {"10^39 from 1", 1.0f, 39, 0.0f, true},
  };
  for (const Case& c : cases) {
    bool outOfRange = !c.outOfRange;
    const float got = scaleByTen(c.x, c.n, outOfRange);
    EXPECT_EQ(bitsOf(got), bitsOf(c.expected)) << c.name << ": got " << hex(got) << " want " << hex(c.expected);
    EXPECT_EQ(outOfRange, c.outOfRange) << c.name;
  }
}

void expectScaleMatches(float x, int n, int& mismatches) {
  bool gotOut = false, wantOut = false;
  const float got = scaleByTen(x, n, gotOut);
  const float want = referenceScale(x, n, wantOut);
  if (bitsOf(got) != bitsOf(want) || gotOut != wantOut) {
    ++mismatches;
    ADD_FAILURE() << std::hexfloat << x << " x 10^" << n << ": got " << got << (gotOut ? " (out of range)" : "")
                  << " want " << want << (wantOut ? " (out of range)" : "");
  }
}

TEST(ScaleByTen, MatchesTheStepReference) {
  std::mt19937 rng(77);
  int mismatches = 0;
  for (int i = 0; i < 100'000 && mismatches < 10; ++i) {
    int n = static_cast<int>(static_cast<uint32_t>(rng()) % 155) - 77;
    if (n == 0) n = 1;
    expectScaleMatches(randomNormal(rng, 1, 254), n, mismatches);
  }
  // Both ends of |n| for significands from both ends of the binade.
  for (const int n : {-77, -76, -1, 1, 76, 77}) {
    for (const float x : {1.0f, 0x1.fffffep0f, 0x1p-100f, 0x1.fffffep100f, 0x1p-126f, 0x1.fffffep127f}) {
      expectScaleMatches(x, n, mismatches);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(ScaleByTen, RangeEndsMatchTheStepReference) {
  // Every binary32 near the largest value ÷ 10 (times 10 crosses 2^128) and
  // near the smallest normal × 10 (divided by 10 crosses 2^-126).
  int mismatches = 0;
  const uint32_t nearTop = bitsOf(0x1.fffffep127f / 10.0f);
  const uint32_t nearBottom = bitsOf(0x1p-126f * 10.0f);
  for (uint32_t d = 0; d < 4000 && mismatches < 10; ++d) {
    expectScaleMatches(fromBits(nearTop - 2000 + d), 1, mismatches);
    expectScaleMatches(fromBits(nearBottom - 2000 + d), -1, mismatches);
  }
  EXPECT_EQ(mismatches, 0);
}

// ---- normalizeDecimal ---------------------------------------------------------------

TEST(NormalizeDecimal, WorkedExamples) {
  struct Case {
    float a;
    float m;
    int e;
  };
  const Case cases[] = {
      {1.0f, 0x1.99999ap-4f, 1},  // 0.1f
      {0.001f, 0x1.99999ap-4f, -2},
      {12.5f, 0.125f, 2},
      {0.1f, 0x1.99999ap-4f, 0},
      {0.5f, 0.5f, 0},
      // The first estimate decides the path of steps, and with it the last
      // bit of m: an estimate one lower would give 0x1.6d2f14p-3.
      {0x1.169cfap+14f, 0x1.6d2f12p-3f, 5},
  };
  for (const Case& c : cases) {
    const DecimalNormal got = normalizeDecimal(c.a);
    EXPECT_EQ(bitsOf(got.m), bitsOf(c.m)) << hex(c.a) << ": got m " << hex(got.m) << " want " << hex(c.m);
    EXPECT_EQ(got.e, c.e) << hex(c.a);
  }
}

TEST(NormalizeDecimal, MantissaInRangeAndCloseToTheValue) {
  std::mt19937 rng(126);
  for (int i = 0; i < 20'000; ++i) {
    const float a = randomNormal(rng, 1, 254);
    const DecimalNormal got = normalizeDecimal(a);
    ASSERT_TRUE(got.m >= 0.1f && got.m < 1.0f) << std::hexfloat << a << " -> " << got.m;
    const long double back = static_cast<long double>(got.m) * std::pow(10.0L, got.e);
    EXPECT_NEAR(static_cast<double>(back / a), 1.0, 0x1p-20) << std::hexfloat << a;
  }
  for (const float a : {0x1p-126f, 0x1.fffffep127f, 0x1.fffffep-1f, 0x1.99999ap-4f, 0x1.999998p-4f}) {
    const DecimalNormal got = normalizeDecimal(a);
    EXPECT_TRUE(got.m >= 0.1f && got.m < 1.0f) << std::hexfloat << a << " -> " << got.m;
  }
  // Near the powers of ten m lands next to 0.1f or 1, where the loops turn.
  for (int k = -37; k <= 38; ++k) {
    const uint32_t power = bitsOf(static_cast<float>(std::pow(10.0L, k)));
    for (uint32_t bits = power - 3; bits <= power + 3; ++bits) {
      const float a = fromBits(bits);
      const DecimalNormal got = normalizeDecimal(a);
      ASSERT_TRUE(got.m >= 0.1f && got.m < 1.0f) << std::hexfloat << a << " -> " << got.m;
      const long double back = static_cast<long double>(got.m) * std::pow(10.0L, got.e);
      EXPECT_NEAR(static_cast<double>(back / a), 1.0, 0x1p-20) << std::hexfloat << a;
    }
  }
}

// ---- decimalDigits -------------------------------------------------------------------

TEST(DecimalDigits, WorkedExamples) {
  struct Case {
    float m;
    const char* digits;
  };
  const Case cases[] = {
      {0.5f, "50000000"},
      {0x1.99999ap-4f, "10000000"},   // 0.100000001490116
      {0x1.fffffep-1f, "99999994"},   // 0.999999940395355
      {0.125f, "12500000"},
      {0x1.1c71c8p-3f, "13888889"},   // 0.138888895511627
  };
  for (const Case& c : cases) EXPECT_EQ(digitText(decimalDigits(c.m)), c.digits) << hex(c.m);
}

TEST(DecimalDigits, AreTheTruncatedDecimalsOfTheValue) {
  // Every 997th binary32 of [0.1, 1) (every one, exhaustively), and both
  // ends of each binade.
  const uint32_t first = bitsOf(0x1.99999ap-4f);
  const uint32_t last = bitsOf(0x1.fffffep-1f);
#ifdef NESTANOVA_EXHAUSTIVE_DECIMAL
  constexpr uint32_t stride = 1;
#else
  constexpr uint32_t stride = 997;
#endif
  int mismatches = 0;
  auto check = [&](uint32_t bits) {
    const float m = fromBits(bits);
    const auto got = decimalDigits(m);
    const auto want = referenceDigits(m);
    if (got != want && ++mismatches <= 10) {
      ADD_FAILURE() << std::hexfloat << m << ": got " << digitText(got) << " want " << digitText(want);
    }
  };
  for (uint32_t bits = first; bits <= last; bits += stride) check(bits);
  for (const float edge : {0.125f, 0.25f, 0.5f}) {
    check(bitsOf(edge));
    check(bitsOf(edge) - 1);
  }
  check(last);
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace nestanova
