// The F, E and integer fields: worked examples of every rounding, sign,
// asterisk and question-mark case, and seeded values read back from their
// digits.
#include "textio/fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "base/single.h"
#include "test_support.h"

namespace nestanova {
namespace {

std::string fixedField(float x, int width, int decimals) {
  std::string field(static_cast<size_t>(width), '#');
  renderFixedField(x, width, decimals, field.data());
  return field;
}

std::string exponentField(float x) {
  std::string field(14, '#');
  renderExponentField(x, field.data());
  return field;
}

/// The integer field of `value`.
std::string integerField(int32_t value) {
  std::string field(IntegerFieldWidth, '#');
  renderIntegerField(value, field.data());
  return field;
}

// ---- the F form ------------------------------------------------------------

TEST(FField, WorkedExamples) {
  struct Case {
    float x;
    int width, decimals;
    const char* field;
  };
  const Case cases[] = {
      {0.5f, 9, 3, "    0.500"},
      {-1.25f, 9, 3, "   -1.250"},
      {12345.678f, 9, 3, "12345.679"},  // 12345.677734375 + 0.0005 rounds up
      {3.14159f, 8, 3, "   3.142"},
      {33.333333f, 9, 2, "    33.33"},
      {66.666664f, 9, 2, "    66.67"},
      {0.0f, 9, 2, "     0.00"},
      {0.0f, 9, 3, "    0.000"},
      {12.5f, 10, 6, " 12.500001"},  // + 0.0000005 is one unit in the last place up
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixedField(c.x, c.width, c.decimals), c.field) << std::hexfloat << c.x;
  }
}

TEST(FField, SignsAsterisksAndQuestionMarks) {
  struct Case {
    const char* name;
    float x;
    int width, decimals;
    const char* field;
  };
  const Case cases[] = {
      {"+ half is 10000.0: nine columns", 9999.999f, 8, 3, "********"},
      {"the sign fills the field", -999.9994f, 8, 3, "-999.999"},
      {"the sign and a carry overflow", -999.9996f, 8, 3, "********"},
      {"rounds to zero: no minus", -0.0004f, 9, 3, "    0.000"},
      {"rounds away from zero", -0.0005f, 9, 3, "   -0.001"},
      // Just below the rounding half, yet the single-precision sum with it
      // carries into the last decimal: the field shows 0.001 and so keeps
      // the minus sign of the value.
      {"carries to the last decimal: minus kept", -0x1.0624dcp-11f, 9, 3, "   -0.001"},
      {"negative zero", -0.0f, 9, 3, "    0.000"},
      {"no room for the 0 before the point", 0.5f, 4, 3, ".500"},
      {"negative, no room for the 0", -0.5f, 5, 3, "-.500"},
      {"no decimals: the point stays", 3000000.0f, 10, 0, "  3000000."},
      {"decimals after the eighth digit show 0", 0x1.555556p-2f, 13, 10, " 0.3333333400"},
      {"infinity", Infinity, 9, 3, "?????????"},
      {"negative infinity", -Infinity, 8, 3, "????????"},
      {"not a number", NotANumber, 9, 2, "?????????"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixedField(c.x, c.width, c.decimals), c.field) << c.name << " (" << std::hexfloat << c.x << ")";
  }
}

// ---- the E form ------------------------------------------------------------

TEST(EField, WorkedExamples) {
  struct Case {
    float x;
    const char* field;
  };
  const Case cases[] = {
      {0.001f, " 1.0000000E-03"},
      {0.1249999f, " 1.2499991E-01"},
      {0.0f, " 0.0000000E+00"},
      {-0.0f, " 0.0000000E+00"},
      {33554432.0f, " 3.3554431E+07"},
      {-1.0e20f, "-1.0000000E+20"},
      {Infinity, "??????????????"},
      {-Infinity, "??????????????"},
      {NotANumber, "??????????????"},
  };
  for (const Case& c : cases) EXPECT_EQ(exponentField(c.x), c.field) << std::hexfloat << c.x;
}

TEST(EField, ShowsTheValueToItsEighthDigit) {
  // Over seeded values of the whole binary32 range: sign, digits and
  // exponent read back to within one unit of the eighth digit plus two units
  // in the value's last binary place.
  std::mt19937 rng(14);
  for (int i = 0; i < 20'000; ++i) {
    const uint32_t bits = (static_cast<uint32_t>(rng()) & (Single::kSignMask | Single::kFractionMask)) |
                          ((1 + static_cast<uint32_t>(rng()) % 254) << Single::kFractionBits);
    const float x = Single::fromBits(bits).value();
    const std::string field = exponentField(x);
    const int t = std::stoi(field.substr(11));
    const long double unit = std::pow(10.0L, t - 7);
    EXPECT_LE(std::fabs(shownValue(field) - x), unit + std::fabs(x) * 0x1p-22L)
        << std::hexfloat << x << " -> '" << field << "'";
    EXPECT_NE(field[1], '0') << std::hexfloat << x << " -> '" << field << "'";
  }
}

// ---- the integer field -----------------------------------------------------

TEST(IntegerField, WorkedExamples) {
  const struct {
    int32_t value;
    const char* field;
  } cases[] = {
      {1, "          1"},          {0, "          0"},          {-5, "         -5"},
      {2147483647, " 2147483647"}, {-2147483647, "-2147483647"}, {-2147483647 - 1, "***********"},
  };
  for (const auto& c : cases) EXPECT_EQ(integerField(c.value), c.field) << c.value;
}

}  // namespace
}  // namespace nestanova
