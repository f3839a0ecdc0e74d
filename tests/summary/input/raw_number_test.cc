// The value in double of a raw-data number: each form of the free-form
// reader's reals gives the correctly rounded double of the plain text that
// denotes the same number, and the texts it takes are those that
// nestanova's reader takes whole.
#include "summary/input/raw_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "textio/free_form_reader.h"
#include "summary_support.h"

namespace nestanova::summary {
namespace {

using summary_testing::hex;

/// The correctly rounded double of a plain decimal text, which from_chars
/// takes whole.
double plainValue(std::string_view plain) {
  double value = -1.0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  EXPECT_TRUE(error == std::errc{} && end == plain.data() + plain.size()) << plain;
  return value;
}

TEST(RawNumber, EachFormIsTheDoubleOfItsPlainText) {
  const struct {
    const char* raw;
    const char* plain;
  } cases[] = {
      // Plain decimals: exact in binary32, beyond binary32, neither.
      {"16.859375", "16.859375"},
      {"10000.0003", "10000.0003"},
      {"1.70589", "1.70589"},
      {"0.1", "0.1"},
      {"16777217", "16777217"},  // nestanova: 16777218
      {"-2.5", "-2.5"},
      {"+7", "7"},
      {".5", ".5"},
      {"5.", "5"},
      // The exponent after each letter, after a sign alone, and without digits.
      {"1.5E3", "1.5e3"},
      {"1.5e+3", "1.5e3"},
      {"1.5D3", "1.5e3"},
      {"1.5d-3", "1.5e-3"},
      {"1.5+3", "1.5e3"},
      {"1.5-3", "1.5e-3"},
      {"-.5E-1", "-0.05"},
      {"-.5-1", "-0.05"},
      {"2.5E+0003", "2500"},
      {"1.70589D-0", "1.70589"},
      {"1.5E", "1.5"},
      {"1.5+", "1.5"},
      {"1.5D-", "1.5"},
      {"7.E+", "7"},
      // No digit: nestanova's 0.0.
      {".", "0"},
      {"-", "0"},
      {"E3", "0"},
      {"+E-2", "0"},
      {"--1", "0"},  // a sign, then the exponent -1 of no digit
      // Many digits, all of them counted (nestanova keeps ten).
      {"1234567890123", "1234567890123"},
      {"21474836480", "21474836480"},
      {"3.14159265358979323846264338327950288419716939937510", "3.141592653589793"},
      {"0.000000000000000000000000000000000000000000001E50", "1e5"},
      {"100000000000000000000000000000000000000000000000000E-50", "1"},
      {"9007199254740993", "9007199254740992"},  // 2^53 + 1: a tie, to even
      // Below binary32's range, and below double's.
      {"1E-46", "1e-46"},
      {"4.9E-324", "4.9e-324"},
      {"1E-400", "0"},
      {"-1E-31999", "0"},
      {"3.4028235E38", "3.4028235e38"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    const std::optional<double> value = rawNumberValue(c.raw);
    ASSERT_TRUE(value.has_value());
    const double expected = plainValue(c.plain);
    EXPECT_EQ(std::bit_cast<uint64_t>(*value), std::bit_cast<uint64_t>(expected))
        << hex(*value) << " for " << hex(expected);
  }
}

TEST(RawNumber, ZeroIsPositive) {
  for (const char* raw : {"0", "-0", "-0.0E5", "-.", "-E3", "0E31999", "-1E-400"}) {
    SCOPED_TRACE(raw);
    const std::optional<double> value = rawNumberValue(raw);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(std::bit_cast<uint64_t>(*value), 0u) << hex(*value);
  }
}

TEST(RawNumber, RefusesWhatIsNotOneReal) {
  // A repeat count is the reader's, never part of a value; an exponent
  // beyond double's range is refused by the free-form reader first.
  for (const char* raw : {"", "1.2.3", "1E3E", "12x", "3*1.5", "1.5E+-3", "1--1", "1 2", "1,5", "1e400", "1E31999"}) {
    EXPECT_FALSE(rawNumberValue(raw).has_value()) << raw;
  }
}

/// Random texts of the characters that reals are made of: whatever
/// nestanova's conversion takes whole as a value is a value here too and the
/// same number (nestanova's binary32 is within its truncations of the
/// double), and nothing else is.
TEST(RawNumber, TakesWhatNestanovasReaderTakesAsTheSameNumber) {
  std::mt19937 random(21);
  const std::string alphabet = "0123456789.+-eEdD";
  std::uniform_int_distribution<size_t> length(1, 14), pick(0, alphabet.size() - 1);
  int values = 0;
  for (int n = 0; n < 200000; ++n) {
    std::string text;
    for (size_t k = length(random); k > 0; --k) text += alphabet[pick(random)];
    const RealConversion nestanova = convertReal(text);
    if (nestanova.outcome != RealConversion::Outcome::value) continue;  // the reader stops there
    const std::optional<double> value = rawNumberValue(text);
    const bool whole = nestanova.length == static_cast<int>(text.size());
    ASSERT_EQ(value.has_value(), whole) << text;
    if (!whole) continue;
    ++values;
    const double single = nestanova.value;
    if (single == 0.0) {
      // nestanova's 0.0: no digit, a zero, or below binary32's range.
      EXPECT_LT(std::fabs(*value), 0x1p-126) << text << " = " << hex(*value);
    } else {
      EXPECT_NEAR(*value / single, 1.0, 1e-6) << text << " = " << hex(*value) << ", nestanova " << hex(single);
    }
  }
  EXPECT_GT(values, 10000);  // the draw reaches the grammar's every form
}

}  // namespace
}  // namespace nestanova::summary
