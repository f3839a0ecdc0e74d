// The sweep's operations in double against the exact roundings of the
// formulas: random values of every binade, ties and midpoints among them.
#include "anova/fast_store.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include "base/failure.h"
#include "base/single.h"
#include "test_support.h"

namespace nestanova {
namespace {


/// Random binary32 values of every binade, with many near neighbours of one
/// another so that sums land on ties and midpoints.
class RandomStored {
 public:
  float next() {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    const auto bits = static_cast<uint32_t>(state_ >> 32);
    // Keep exponents well inside the range, so that sums of two values
    // exercise the rounding, and now and then a value near the ends.
    const uint32_t exponent = (state_ & 0x100u) ? 1u + (bits >> 24) % 253u : 100u + (bits >> 24) % 40u;
    return Single::fromBits((bits & (Single::kSignMask | Single::kFractionMask)) | (exponent << Single::kFractionBits))
        .value();
  }

 private:
  uint64_t state_ = 0x2545F4914F6CDD1Du;
};

float exactly(long double v) {
  bool overflow;
  const float r = roundToStored(v, overflow);
  return overflow ? 0.0f : r;
}

TEST(FastStore, AgreesWithTheExactRounding) {
  RecordFailures failures;
  RandomStored random;
  for (int n = 0; n < 300000; ++n) {
    const Real a{random.next()};
    // b near a in magnitude half of the time, so that a + b and a − b
    // cancel or tie.
    const Real b{n % 2 ? random.next() : std::nextafter(a.value, 0.0f) * (n % 4 ? 0.5f : -1.0f)};
    const long double sum = static_cast<long double>(a.value) + b.value;
    const long double difference = static_cast<long double>(a.value) - b.value;
    const long double withSquare = static_cast<long double>(a.value) + static_cast<long double>(b.value) * b.value;
    ASSERT_EQ(bitsOf(sumOf(a, b)), std::bit_cast<uint32_t>(exactly(sum))) << std::hexfloat << a.value << " " << b.value;
    ASSERT_EQ(bitsOf(differenceOf(a, b)), std::bit_cast<uint32_t>(exactly(difference)))
        << std::hexfloat << a.value << " " << b.value;
    ASSERT_EQ(bitsOf(sumOfSquare(a, b)), std::bit_cast<uint32_t>(exactly(withSquare)))
        << std::hexfloat << a.value << " " << b.value;
    // The general store: a long double that is a tie, a quarter unit off
    // one, or anything else.
    const long double tie = static_cast<long double>(a.value) + std::ldexp(1.0L, std::ilogb(a.value) - 24);
    for (const long double v : {sum, withSquare, tie, tie + std::ldexp(1.0L, std::ilogb(a.value) - 60)}) {
      ASSERT_EQ(bitsOf(Real{Wide(v, LastOperation::addOrSubtract)}), std::bit_cast<uint32_t>(exactly(v)))
          << std::hexfloat << v;
    }
  }
}

TEST(FastStore, RoundedAwayIsTheStoreOfADouble) {
  struct Case {
    const char* name;
    double value;
    float expected;
  };
  const Case cases[] = {
      {"midpoint rounds up in magnitude", 1.0 + 0x1p-24, 0x1.000002p0f},
      {"just below the midpoint", 1.0 + 0x1p-24 - 0x1p-52, 1.0f},
      {"just above the midpoint", 1.0 + 0x1p-24 + 0x1p-52, 0x1.000002p0f},
      {"midpoint carries into the exponent", 2.0 - 0x1p-24, 2.0f},
      {"negative midpoint", -(1.0 + 0x1p-24), -0x1.000002p0f},
      {"just below the top midpoint", 0x1.ffffffp127 - 0x1p75, 0x1.fffffep127f},
      {"smallest normal", 0x1p-126, 0x1p-126f},
      {"zero", 0.0, 0.0f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::bit_cast<uint64_t>(fastStore::roundedAway(c.value)),
              std::bit_cast<uint64_t>(static_cast<double>(c.expected)))
        << c.name << ": " << std::hexfloat << fastStore::roundedAway(c.value);
  }
  EXPECT_TRUE(fastStore::isMidpoint(1.0 + 0x1p-24));
  EXPECT_TRUE(fastStore::isMidpoint(-(2.0 - 0x1p-24)));
  EXPECT_FALSE(fastStore::isMidpoint(2.0 - 0x1p-25));
  EXPECT_FALSE(fastStore::isMidpoint(1.0 + 0x1p-24 + 0x1p-52));
  EXPECT_FALSE(fastStore::isMidpoint(1.0 + 0x1p-23));

  // Random doubles of every normal binade, a quarter of them midpoints.
  uint64_t state = 0x3C6EF372FE94F82Bu;
  for (int n = 0; n < 300000; ++n) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const uint64_t exponent = 1023 - 126 + (state >> 40) % 254;
    uint64_t bits = (state & 0x800F'FFFF'FFFF'FFFFu) | (exponent << 52);
    if (n % 4 == 0) bits = (bits & ~fastStore::belowBinary32) | fastStore::halfBinary32Unit;
    const double s = std::bit_cast<double>(bits);
    if (!(std::fabs(s) < 0x1.ffffffp127)) continue;
    ASSERT_EQ(static_cast<float>(fastStore::roundedAway(s)), exactly(s)) << std::hexfloat << s;
  }
}

TEST(FastStore, RoundedAwayStoresTheSweepOperations) {
  // A sum or difference of two stored values carried in double is the
  // exact one whenever it is a midpoint, so its rounding is the store; a
  // stored value plus a square is the store unless it lands on a midpoint.
  RandomStored random;
  const auto inRange = [](double s) { return std::fabs(s) >= 0x1p-126 && std::fabs(s) < 0x1.ffffffp127; };
  int squaresInDoubt = 0;
  for (int n = 0; n < 300000; ++n) {
    const float a = random.next();
    const float b = n % 2 ? random.next() : std::nextafter(a, 0.0f) * (n % 4 ? 0.5f : -1.0f);
    const double sum = static_cast<double>(a) + b;
    const double difference = static_cast<double>(a) - b;
    const double withSquare = a + static_cast<double>(b) * b;
    if (inRange(sum)) {
      ASSERT_EQ(static_cast<float>(fastStore::roundedAway(sum)), exactly(static_cast<long double>(a) + b))
          << std::hexfloat << a << " + " << b;
    }
    if (inRange(difference)) {
      ASSERT_EQ(static_cast<float>(fastStore::roundedAway(difference)), exactly(static_cast<long double>(a) - b))
          << std::hexfloat << a << " - " << b;
    }
    if (inRange(withSquare)) {
      if (fastStore::isMidpoint(withSquare)) {
        ++squaresInDoubt;
        continue;
      }
      ASSERT_EQ(static_cast<float>(fastStore::roundedAway(withSquare)),
                exactly(a + static_cast<long double>(b) * b))
          << std::hexfloat << a << " + " << b << "^2";
    }
  }
  EXPECT_LT(squaresInDoubt, 100);
}

TEST(FastStore, SumOfQuotientAgreesWithTheFormula) {
  RandomStored random;
  const int32_t divisors[] = {1, 2, 3, 4, 5, 6, 7, 240, 1000, 100000};
  const auto check = [](Real a, Real b, int32_t n) {
    std::vector<RuntimeErrorCode> fastCodes, formulaCodes;
    Real fast, formula;
    {
      RecordFailures failures;
      fast = sumOfQuotient(a, b, n, 1.0 / n);
      fastCodes = failures.codes;
    }
    {
      RecordFailures failures;
      formula = a + b / n;
      formulaCodes = failures.codes;
    }
    return bitsOf(fast) == bitsOf(formula) && fastCodes == formulaCodes;
  };
  for (int k = 0; k < 300000; ++k) {
    const int32_t n = divisors[k % 10];
    const Real a{random.next()};
    Real b{random.next()};
    if (k % 4 == 3) {
      // b / n all but cancelling a: the result is far smaller than the
      // quotient, whose rounding then spans many units of the result.
      b = Real{-a.value * static_cast<float>(n)};
      for (int step = 0; step < k % 9; ++step) b = Real{std::nextafter(b.value, 0.0f)};
    } else if (k % 3 != 0) {
      // b / n close to a unit of a or to half of one, so that a + b / n
      // lies on a midpoint or within a few long double units of one.
      const int exponent = std::ilogb(a.value) - (k % 3 == 1 ? 24 : 23);
      const float step = std::ldexp(static_cast<float>(1 + 2 * (k % 7)), exponent);
      b = Real{step * static_cast<float>(n)};
      if (k % 5 == 0) b = Real{std::nextafter(b.value, 0.0f)};
      if (k % 5 == 1) b = Real{std::nextafter(b.value, INFINITY)};
      if (k % 2) b = Real{-b.value};
    }
    ASSERT_TRUE(check(a, b, n)) << std::hexfloat << a.value << " + " << b.value << " / " << n;
  }
  // The ends of the range and a divisor of 0: the same failures.
  ASSERT_TRUE(check(Real{0x1.fffffep127f}, Real{0x1.fffffep127f}, 1));
  ASSERT_TRUE(check(Real{0x1.fffffep127f}, Real{0x1p104f}, 1));
  ASSERT_TRUE(check(Real{0x1p-126f}, Real{-0x1.8p-126f}, 2));
  ASSERT_TRUE(check(Real{1.0f}, Real{-2.0f}, 2));
  ASSERT_TRUE(check(Real{1.0f}, Real{2.0f}, 0));
}

/// The double form `fast` and the formula `formula` give the same bits and
/// raise the same failures.
template <class Fast, class Formula>
bool agree(Fast fast, Formula formula) {
  std::vector<RuntimeErrorCode> fastCodes, formulaCodes;
  Real f, g;
  {
    RecordFailures failures;
    f = fast();
    fastCodes = failures.codes;
  }
  {
    RecordFailures failures;
    g = formula();
    formulaCodes = failures.codes;
  }
  return bitsOf(f) == bitsOf(g) && fastCodes == formulaCodes;
}

// The classical analysis's double forms against their formulas: quotients
// by sizes (0 among them), sums of squared differences with the square at
// half a unit of the sum (exact ties) or just beside it, and the
// deviations of the pooling, over every binade and at the ends of the range.
TEST(FastStore, ClassicalFormsAgreeWithTheFormulas) {
  RandomStored random;
  const int32_t sizes[] = {1, 2, 3, 5, 7, 240, 1000, 1 << 20, 0, -3};
  for (int k = 0; k < 300000; ++k) {
    const Real a{random.next()};
    const Real b{random.next()};
    const int32_t n = sizes[k % 10];
    ASSERT_TRUE(agree([&] { return quotientOf(a, n); }, [&] { return Real{a / n}; }))
        << std::hexfloat << a.value << " / " << n;
    ASSERT_TRUE(agree([&] { return magnitudeOfDifference(a, b); }, [&] { return Real{abs(a - b)}; }))
        << std::hexfloat << a.value << " - " << b.value;

    const Real acc{std::fabs(a.value)};
    Real c = b;
    if (k % 3 != 0) {
      // (c − b)² at half a unit of acc, or a few units of 2^-60 of it away.
      const int exponent = std::ilogb(acc.value) - 24;
      float delta = std::ldexp(1.0f, exponent / 2) * (exponent % 2 != 0 ? std::sqrt(2.0f) : 1.0f);
      if (k % 5 == 1) delta = std::nextafter(delta, INFINITY);
      if (k % 5 == 2) delta = std::nextafter(delta, 0.0f);
      c = Real{Real{b + Real{delta}}.value};
    }
    ASSERT_TRUE(agree([&] { return sumOfSquaredDifference(acc, c, b); },
                      [&] { return Real{acc + (Wide(c) - b) * (Wide(c) - b)}; }))
        << std::hexfloat << acc.value << " + (" << c.value << " - " << b.value << ")^2";
  }
  // The ends of the range: the flush, the overflow and a negative sum.
  ASSERT_TRUE(agree([] { return quotientOf(Real{0x1p-125f}, 3); }, [] { return Real{Real{0x1p-125f} / 3}; }));
  const Real top{0x1.fffffep127f}, bottom{-0x1.fffffep127f};
  ASSERT_TRUE(agree([&] { return magnitudeOfDifference(top, bottom); }, [&] { return Real{abs(top - bottom)}; }));
  ASSERT_TRUE(agree([&] { return sumOfSquaredDifference(top, top, Real{0x1p63f}); },
                    [&] { return Real{top + (Wide(top) - Real{0x1p63f}) * (Wide(top) - Real{0x1p63f})}; }));
  ASSERT_TRUE(agree([] { return sumOfSquaredDifference(Real{-1.0f}, Real{1.0f}, Real{0.0f}); },
                    [] { return Real{Real{-1.0f} + (Wide(Real{1.0f}) - Real{0.0f}) * (Wide(Real{1.0f}) - Real{0.0f})}; }));
}

// The chain of sums of squares, carried in double between its stores,
// against the formula stored step by step: values on a grid of 2^-4 (so
// that squares fall on halves of the sum's unit once it has grown), sums
// climbing through many binades, and chains that end in the range failure.
TEST(FastStore, SquaredDifferencesChainAgreesWithTheFormula) {
  std::mt19937 random(7);
  for (int chain = 0; chain < 3000; ++chain) {
    const int n = 1 + chain % 200;
    std::vector<Real> v;
    const float scale = std::ldexp(1.0f, chain % 7 == 0 ? 60 : -4);
    for (int k = 0; k < n; ++k)
      v.push_back(Real{static_cast<float>(std::uniform_int_distribution<int>(-3000, 3000)(random)) * scale});
    const Real c{static_cast<float>(std::uniform_int_distribution<int>(-50, 50)(random)) * scale};
    const Real start{chain % 5 == 0 ? 0x1.fffff0p127f : static_cast<float>(chain % 3)};
    ASSERT_TRUE(agree([&] { return sumOfSquaredDifferences(start, v.data(), n, c); },
                      [&] {
                        Real acc = start;
                        for (const Real x : v) acc = acc + (Wide(x) - c) * (Wide(x) - c);
                        return acc;
                      }))
        << "chain " << chain;
  }
  // 1 + (2^-12 − 2^-49)² is 1 + 2^-24 − 2^-60 + 2^-98, just below a
  // midpoint: the long double keeps it below (the store is 1), the double
  // rounds it onto the midpoint, where it must not be taken as a tie.
  const Real below[] = {Real{0x1p-12f}};
  ASSERT_TRUE(agree([&] { return sumOfSquaredDifferences(Real{1.0f}, below, 1, Real{0x1p-49f}); },
                    [&] { return Real{Real{1.0f} + (Wide(below[0]) - Real{0x1p-49f}) * (Wide(below[0]) - Real{0x1p-49f})}; }));
  ASSERT_TRUE(agree([&] { return sumOfSquaredDifference(Real{1.0f}, below[0], Real{0x1p-49f}); },
                    [&] { return Real{Real{1.0f} + (Wide(below[0]) - Real{0x1p-49f}) * (Wide(below[0]) - Real{0x1p-49f})}; }));
  EXPECT_EQ(sumOfSquaredDifferences(Real{1.0f}, below, 1, Real{0x1p-49f}).value, 1.0f);
}

// The running sum of the means, carried in double between its stores,
// against acc = acc + v stored step by step: values of one binade on a grid
// (so that half the sums are ties, which go away from zero), values of
// every binade, sums that cancel to zero or below 2^-126 (the flush), and
// chains that overflow in the middle and go on from the substitute 0.0.
TEST(FastStore, SumOfValuesAgreesWithTheFormula) {
  std::mt19937 random(25);
  RandomStored any;
  const auto formula = [](const std::vector<Real>& v) {
    Real acc{};
    for (const Real x : v) acc = acc + x;
    return acc;
  };
  for (int chain = 0; chain < 20000; ++chain) {
    const int n = chain % 12;
    std::vector<Real> v;
    for (int k = 0; k < n; ++k) {
      switch (chain % 5) {
        case 0:  // one binade: 24-bit significands whose sums need 25 bits
          v.push_back(Real{std::ldexp(static_cast<float>((1u << 23) + random() % (1u << 23)), -13)});
          break;
        case 1: v.push_back(Real{any.next()}); break;
        case 2:  // near the top of the range, both signs
          v.push_back(Real{(random() % 2 != 0 ? 1.0f : -1.0f) * std::ldexp(1.0f + static_cast<float>(random() % 256) / 256.0f, 127)});
          break;
        case 3:  // near the bottom, cancelling
          v.push_back(Real{(k % 2 != 0 ? -1.0f : 1.0f) * std::ldexp(1.0f + static_cast<float>(random() % 8) / 8.0f, -126)});
          break;
        default:  // a few whole values, zeros among them
          v.push_back(Real{static_cast<float>(static_cast<int>(random() % 5) - 2)});
      }
    }
    ASSERT_TRUE(agree([&] { return sumOfValues(v.data(), n); }, [&] { return formula(v); })) << "chain " << chain;
  }
  // The single sums at the ends: the top midpoint rounds to 2^128 (a range
  // failure), a tie goes away from zero, a sum below 2^-126 is flushed.
  const Real pairs[][2] = {{Real{0x1.fffffep127f}, Real{0x1p103f}},
                           {Real{1.0f}, Real{0x1p-24f}},
                           {Real{-1.0f}, Real{-0x1p-24f}},
                           {Real{0x1.8p-126f}, Real{-0x1p-126f}},
                           {Real{0x1p-20f}, Real{0x1p100f}}};
  for (const auto& p : pairs) {
    ASSERT_TRUE(agree([&] { return sumOf(p[0], p[1]); }, [&] { return Real{p[0] + p[1]}; })) << std::hexfloat << p[0].value;
    ASSERT_TRUE(agree([&] { return differenceOf(p[0], p[1]); }, [&] { return Real{p[0] - p[1]}; }))
        << std::hexfloat << p[0].value;
    ASSERT_TRUE(agree([&] { return sumOfValues(p, 2); }, [&] { return Real{Real{Wide(Real{}) + p[0]} + p[1]}; }))
        << std::hexfloat << p[0].value;
  }
}

}  // namespace
}  // namespace nestanova
