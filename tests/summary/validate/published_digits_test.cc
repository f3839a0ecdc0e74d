// Figures compared at their published digits: rounding from the exact
// binary value, halfway away from zero, carries, signs and zeros, and the
// narrower comparison at a stated number of significant digits.
#include "summary/validate/published_digits.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <limits>

namespace {

using nestanova::summary::Agreement;
using nestanova::summary::compareAtPublishedDigits;
using nestanova::summary::decimalText;
using nestanova::summary::exactDecimal;
using nestanova::summary::parsePublished;

// One comparison: our value, the figure as published, whether they agree, and our value rounded to
// the published digits. The rounded text is checked for cases that disagree too, since the
// certificate shows it there.
struct Case {
  const char* family;
  // A float literal widens to double without loss, so 518.16089f still holds the binary32 value
  // and its rounding is tested from those exact bits.
  double ours;
  const char* published;
  bool agrees;
  const char* oursRounded;
};

// Without an agreement the comparison is made at the published decimals. The ASSERT needs a void
// function and leaves only this helper, so an unreadable published figure ends the remaining cases
// of its array but not the calling test.
void expectCases(const Case* begin, const Case* end, const Agreement& agreement = {}) {
  for (const Case* c = begin; c != end; ++c) {
    const auto published = parsePublished(c->published);
    ASSERT_TRUE(published) << c->published;
    const auto got = compareAtPublishedDigits(c->ours, *published, agreement);
    // Hexfloat prints the stored bits, so a failure shows the exact value that was rounded; a
    // decimal print could hide on which side of a half it lies.
    EXPECT_EQ(got.agrees, c->agrees) << c->family << ": " << std::hexfloat << c->ours << " vs " << c->published;
    EXPECT_EQ(got.ours, c->oursRounded) << c->family << ": " << std::hexfloat << c->ours;
  }
}

TEST(PublishedDigits, RoundsTheExactStoredValue) {
  // 518.16089f is 518.160888671875; its shortest text 518.1609 would round
  // to 518.16090 at five decimals.
  const Case cases[] = {
      {"ExactNotShortest", 518.16089f, "518.16089", true, "518.16089"},
      {"ExactNotShortest", 518.16089f, "518.16090", false, "518.16089"},
      {"Percent", 51.583584f, "51.58", true, "51.58"},
      {"NoDecimals", 16595.0f, "16595", true, "16595"},
      {"TrailingPoint", 12577113.0f, "12577113.", true, "12577113"},
      {"TrailingZeros", 18.0f, "18.000000", true, "18.000000"},
      {"JustBelowHalf", 0.12499999f, "0.12", true, "0.12"},       // 0.124999992549419...
      {"JustAboveHalf", 0.12500001f, "0.13", true, "0.13"},       // 0.125000014901161...
      {"DoubleInFull", 0.1, "0.10000000000000001", true, "0.10000000000000001"},
      {"DoubleInFull", 0.1, "0.1000000000000000055511151231257827", true, "0.1000000000000000055511151231257827"},
      {"NotANumber", std::numeric_limits<double>::quiet_NaN(), "0", false, "nan"},
      {"Infinity", -std::numeric_limits<double>::infinity(), "0", false, "-inf"},
  };
  expectCases(std::begin(cases), std::end(cases));
}

// The halfway values used here, such as 0.125 and 2.5, are exact in binary, so they are true ties.
// 2.5 is the telling one: rounding half to even would give 2, while 3.5 gives 4 under both rules.
TEST(PublishedDigits, HalfwayAwayFromZeroAndCarries) {
  const Case cases[] = {
      {"HalfwayUp", 0.125, "0.13", true, "0.13"},
      {"HalfwayUp", 0.125, "0.12", false, "0.13"},
      {"HalfwayNegative", -0.125, "-0.13", true, "-0.13"},
      {"HalfwayWhole", 2.5, "3", true, "3"},
      {"HalfwayWhole", 3.5, "4", true, "4"},
      {"Carry", 999.96, "1000.0", true, "1000.0"},
      {"CarryIntoFirstDigit", 0.96, "1.0", true, "1.0"},
      {"CarryFromNothing", 0.5, "1", true, "1"},
      {"ToZero", 0.004, "0.00", true, "0.00"},
      {"NegativeToZero", -0.004, "0.00", true, "0.00"},   // a zero has no sign
      {"NegativeToZero", -0.004, "-0.00", true, "0.00"},
      {"Zero", 0.0, "0.000", true, "0.000"},
      {"Sign", 1.5, "-1.5", false, "1.5"},
      {"PlusSign", 1.5, "+1.5", true, "1.5"},
      {"LeadingPoint", 0.5, ".5", true, "0.5"},
  };
  expectCases(std::begin(cases), std::end(cases));
}

TEST(PublishedDigits, StatedSignificantDigits) {
  // Both sides are rounded to the stated digits.
  const Case six[] = {
      {"KnownDifference", 565.39874f, "565.39868", true, "565.399"},
      {"KnownDifference", 22.800045f, "22.800044", true, "22.8000"},
      {"Beyond", 565.41f, "565.39868", false, "565.410"},
  };
  // Six digits turn 565.39874 and 565.39868 both into 565.399, although they differ at five
  // decimals; 565.41 becomes 565.410 and still disagrees. Zeros that are significant stay in the
  // text, as in 22.8000.
  expectCases(std::begin(six), std::end(six), {6, "reason"});
  // 22.800045013... rounds up at seven digits, 22.800044 does not.
  const Case seven[] = {{"NotAtSeven", 22.800045f, "22.800044", false, "22.80005"}};
  expectCases(std::begin(seven), std::end(seven), {7, "reason"});
  // Leading zeros are not significant: at two digits 0.00123456 and 0.0012349 both become 0.0012,
  // which takes four decimals.
  const Case small[] = {{"SmallNumber", 0.00123456, "0.0012349", true, "0.0012"}};
  expectCases(std::begin(small), std::end(small), {2, "reason"});
}

// Every finite binary value has a finite decimal expansion, and the text gives all of it, without
// an exponent or trailing zeros: 2 to the power of -20 needs twenty decimals.
TEST(PublishedDigits, ExactDecimalOfBinaryValues) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {518.16089f, "518.160888671875"},
      {0.1f, "0.100000001490116119384765625"},
      {0x1p-20, "0.00000095367431640625"},
      {-2.5, "-2.5"},
      {16777216.0f, "16777216"},
      {0.0, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(decimalText(exactDecimal(c.value)), c.text) << std::hexfloat << c.value;
}

// Spaces around a number are refused here, although an expected file may have them: the file's
// parser has to cut the word out before it is read as a number.
TEST(PublishedDigits, OnlyPlainDecimalsArePublished) {
  for (const char* bad : {"", "-", ".", "1e3", "1.2.3", " 1", "1,5", "0x10", "abc", "1.5 "})
    EXPECT_FALSE(parsePublished(bad)) << "'" << bad << "'";
}

}  // namespace
