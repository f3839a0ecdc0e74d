// Checked single-precision stores: one rounding, ties away from zero, the
// flush below 2^-126, the range failure named by the last operation, and
// the checked division and square root.
#include "base/real.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "base/failure.h"
#include "test_support.h"

namespace nestanova {
namespace {


struct StoreCase {
  const char* name;
  long double value;
  float expected;
};

TEST(Store, RoundsOnceTiesAwayFromZero) {
  const StoreCase cases[] = {
      {"exact", 0x1.5p3L, 0x1.5p3f},
      {"halfway rounds up in magnitude", 1.0L + 0x1p-24L, 0x1.000002p0f},
      {"halfway negative rounds down", -(1.0L + 0x1p-24L), -0x1.000002p0f},
      {"halfway with odd last bit", 1.0L + 0x3p-24L, 0x1.000004p0f},
      {"just below halfway", 1.0L + 0x1p-24L - 0x1p-60L, 1.0f},
      {"carry into the exponent", 0x1.ffffffp0L, 2.0f},
      {"largest finite", 0x1.fffffep127L, 0x1.fffffep127f},
      {"smallest normal kept", 0x1p-126L, 0x1p-126f},
      {"rounds up to smallest normal", 0x1.ffffffp-127L, 0x1p-126f},
      {"below 2^-126 flushed", 0x1.fffffep-127L, 0.0f},
      {"subnormal range flushed", -0x1p-140L, 0.0f},
      {"negative zero stored as zero", -0.0L, 0.0f},
  };
  for (const auto& c : cases) {
    RecordFailures failures;
    Real r{Wide(c.value, LastOperation::addOrSubtract)};
    EXPECT_EQ(bitsOf(r), std::bit_cast<uint32_t>(c.expected))
        << c.name << ": got " << std::hexfloat << r.value << " want " << c.expected;
    EXPECT_TRUE(failures.codes.empty()) << c.name;
  }
}

TEST(Store, RangeFailureNamesTheLastOperation) {
  RecordFailures failures;
  const Real big{0x1.fffffep127f};
  Real sum{big + big};
  Real product{big * Real{2.0f}};
  Real quotient{big / Real{0.5f}};
  // Rounding up to 2^128 is out of range too.
  Real roundedUp{Wide(0x1.ffffffp127L, LastOperation::addOrSubtract)};
  EXPECT_EQ(sum.value, 0.0f);
  EXPECT_EQ(product.value, 0.0f);
  EXPECT_EQ(quotient.value, 0.0f);
  EXPECT_EQ(roundedUp.value, 0.0f);
  const std::vector<RuntimeErrorCode> expected = {failure::SumOutOfRange, failure::ProductOutOfRange,
                                                  failure::ProductOutOfRange, failure::SumOutOfRange};
  EXPECT_EQ(failures.codes, expected);
}

TEST(Store, FormulaIsRoundedOnceAtTheEnd) {
  RecordFailures failures;
  // 1 + 2^-24 + 2^-24: rounding after each addition would keep 1.0 twice
  // (ties to even) or step twice; one rounding at the end gives 1 + 2^-23.
  const Real one{1.0f}, tiny{0x1p-24f};
  Real s{one + tiny + tiny};
  EXPECT_EQ(s.value, 0x1.000002p0f);
  // The running sum assignment form: ss = ss + e * e.
  Real ss{1.0f};
  const Real e{0x1p-12f};
  ss = ss + e * e;  // 1 + 2^-24, a tie, rounded away from zero
  EXPECT_EQ(ss.value, 0x1.000002p0f);
  EXPECT_TRUE(failures.codes.empty());
}

TEST(Store, DivisionAndRootCheckTheirOperands) {
  RecordFailures failures;
  const Real zero{0.0f}, two{2.0f};
  Real q{two / zero};
  Real qq{zero / zero};
  Real root{sqrt(zero - two)};
  Real fine{sqrt(Wide(2)) * Real{1.5f}};
  EXPECT_EQ(q.value, 0.0f);
  EXPECT_EQ(qq.value, 0.0f);
  EXPECT_EQ(root.value, 0.0f);
  EXPECT_EQ(fine.value, static_cast<float>(std::sqrt(2.0L) * 1.5L));
  const std::vector<RuntimeErrorCode> expected = {failure::DivisionByZero, failure::DivisionByZero,
                                                  failure::RootOfNegative};
  EXPECT_EQ(failures.codes, expected);
}

TEST(Store, StoppingThrowsWithTheClass) {
  const ScopedFailureHandler stop([](RuntimeErrorCode) { return false; });
  try {
    Real q{Real{1.0f} / Real{0.0f}};
    ADD_FAILURE() << "no stop, stored " << q.value;
  } catch (const RunStopped& stopped) {
    EXPECT_EQ(stopped.status, 4);
  }
}

TEST(Store, AgreesWithExactRoundingOnRandomValues) {
  // Oracle: the two binary32 neighbours of v and the exact midpoint, in
  // long double (exact for these magnitudes); ties go away from zero.
  uint64_t state = 0x9E3779B97F4A7C15u;
  for (int n = 0; n < 200000; ++n) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const long double v = std::ldexp(static_cast<long double>(state >> 1) / 0x1p63L, static_cast<int>(state % 200) - 100);
    const float nearest = static_cast<float>(v);
    const float down = static_cast<long double>(nearest) > v ? std::nextafter(nearest, 0.0f) : nearest;
    const bool exact = static_cast<long double>(down) == v;
    const float up = exact ? down : std::nextafter(down, INFINITY);
    const long double mid = (static_cast<long double>(down) + static_cast<long double>(up)) / 2;
    const float expected = !exact && v >= mid ? up : down;
    bool overflow;
    const float got = roundToStored(v, overflow);
    ASSERT_EQ(got, expected) << std::hexfloat << v;
  }
}

TEST(SizeArithmetic, WrapsLikeThirtyTwoBitIntegers) {
  EXPECT_EQ(wrapMul(65536, 65536), 0);
  EXPECT_EQ(wrapMul(2, 0x4000'0000), INT32_MIN);
  EXPECT_EQ(wrapSub(INT32_MIN, 1), INT32_MAX);
  EXPECT_EQ(wrapMul(-3, 7), -21);
}

}  // namespace
}  // namespace nestanova
