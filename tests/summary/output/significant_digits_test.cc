// Five significant digits for people: worked cases, and a walk over float
// bit patterns checked by an integer oracle that rounds the shortest text.
#include "summary/output/significant_digits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

using nestanova::summary::forPeople;

TEST(ForPeople, WorkedCases) {
  const struct {
    double value;
    bool single;
    const char* shown;
  } cases[] = {
      {7.4161983, true, "7.4162"},      {18.0, true, "18.000"},           {21.333334, true, "21.333"},
      {0.0, true, "0"},                 {-0.0, true, "0"},                {1.00005, true, "1.0001"},
      {99999.5, false, "1.0000e+05"},   {99999.4, false, "99999"},        {9.99995, false, "10.000"},
      {0.000012345, false, "1.2345e-05"}, {0.00012345, false, "0.00012345"}, {-0.0123456, false, "-0.012346"},
      {123456.0, false, "1.2346e+05"},  {12345.6, false, "12346"},        {1e30, true, "1.0000e+30"},
      {0x1p-149, true, "1.0000e-45"},  // its shortest text is "1e-45"   {-2.5, false, "-2.5000"},         {1e-300, false, "1.0000e-300"},
  };
  for (const auto& c : cases) {
    const std::string shown = c.single ? forPeople(static_cast<float>(c.value)) : forPeople(c.value);
    EXPECT_EQ(shown, c.shown) << std::hexfloat << c.value;
  }
}

/// A decimal text as an integer mantissa and a power of ten.
struct Decimal {
  int64_t mantissa = 0;
  int exponent = 0;
};

Decimal parse(const std::string& text) {
  Decimal d;
  const size_t e = text.find('e');
  bool negative = false, point = false;
  for (size_t i = 0; i < std::min(e, text.size()); ++i) {
    if (text[i] == '-') negative = true;
    else if (text[i] == '.') point = true;
    else {
      d.mantissa = 10 * d.mantissa + (text[i] - '0');
      if (point) --d.exponent;
    }
  }
  if (e != std::string::npos) d.exponent += std::stoi(text.substr(e + 1));
  if (negative) d.mantissa = -d.mantissa;
  return d;
}

int64_t power10(int n) {
  int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

int significantDigits(const std::string& text) {
  const std::string mantissa = text.substr(0, text.find('e'));
  const size_t first = mantissa.find_first_of("123456789");
  int count = 0;
  for (size_t i = first; i < mantissa.size(); ++i) count += mantissa[i] != '.';
  return count;
}

TEST(ForPeople, RoundsTheShortestTextHalfAwayFromZero) {
  // A prime-stride walk over the positive and negative floats. The oracle
  // works on integers: shown − exact, both scaled to the last place of the
  // shortest text, is within half a unit of the fifth digit, a tie going
  // away from zero. Each side is taken at exactly five digits.
  int checked = 0;
  for (uint64_t bits = 1; bits < 0xFFFFFFFFull; bits += 4'294'967'291ull / 40'000) {
    const float value = std::bit_cast<float>(static_cast<uint32_t>(bits));
    if (!std::isfinite(value) || value == 0.0f) continue;
    char buffer[40];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string exactText(buffer, end.ptr);
    const std::string shown = forPeople(value);
    ASSERT_EQ(significantDigits(shown), 5) << exactText << " -> " << shown;
    const Decimal exact = parse(exactText), people = parse(shown);
    const int unit = people.exponent;  // the last place shown
    const int common = std::min(unit, exact.exponent);
    const int64_t scaledPeople = people.mantissa * power10(unit - common);
    const int64_t scaledExact = exact.mantissa * power10(exact.exponent - common);
    const int64_t difference = scaledPeople - scaledExact;
    const int64_t magnitude = difference < 0 ? -difference : difference;
    const int64_t half = unit > common ? 5 * power10(unit - common - 1) : 0;
    ASSERT_LE(magnitude, half) << exactText << " -> " << shown;
    if (half > 0 && magnitude == half) {  // a tie: the shown figure lies further from zero
      ASSERT_GT(std::abs(scaledPeople), std::abs(scaledExact)) << exactText << " -> " << shown;
    }
    ++checked;
  }
  EXPECT_GT(checked, 30'000);
}

}  // namespace
