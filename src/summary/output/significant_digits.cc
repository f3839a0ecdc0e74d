/*
 * Formats figures by rounding decimal text rather than the binary value. peopleText lets
 * std::to_chars write the shortest scientific form for the value's own type, and rounded then
 * works on those digits as characters and picks the notation from the exponent.
 */
#include "summary/output/significant_digits.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace nestanova::summary {
namespace {

/// Rounds the shortest scientific text of a value ("-7.4161983e+00") to
/// PeopleDigits digits, half away from zero. A carry out of the first digit
/// raises the exponent: 9.99995e+00 -> digits 10000, exponent 1.
std::string rounded(std::string_view text) {
  const bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  const size_t e = text.find('e');
  int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  std::string digits;
  for (const char c : text.substr(0, e))
    if (c != '.') digits += c;
  // Zero has no leading digit to count from; the early return also drops the sign of a negative
  // zero.
  if (digits.find_first_not_of('0') == std::string::npos) return "0";

  // The sixth digit alone decides, and it must be read before resize cuts it off: 74161983 has a 9
  // there and becomes 74162.
  const bool up = digits.size() > PeopleDigits && digits[PeopleDigits] >= '5';
  digits.resize(PeopleDigits, '0');
  if (up) {
    // The carry runs left through the nines. For 99999.5 the digits 999995 become 00000, then
    // 10000 with the exponent raised from 4 to 5, which is why the notation is chosen only
    // afterwards.
    size_t i = PeopleDigits;
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    } else {
      ++digits[i - 1];
    }
  }

  std::string out = negative ? "-" : "";
  if (exponent < -4 || exponent >= PeopleDigits) {
    char buffer[8];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, exponent < 0 ? -exponent : exponent);
    const std::string magnitude(buffer, written.ptr);
    out += digits.substr(0, 1) + "." + digits.substr(1) + (exponent < 0 ? "e-" : "e+") +
           (magnitude.size() < 2 ? "0" : "") + magnitude;
  } else if (exponent < 0) {
    out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else {
    const auto whole = static_cast<size_t>(exponent + 1);
    out += digits.substr(0, whole);
    if (whole < digits.size()) out += "." + digits.substr(whole);
  }
  return out;
}

template <typename T>
std::string peopleText(T value) {
  char buffer[40];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  return rounded(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

}  // namespace

std::string forPeople(float value) { return peopleText(value); }
std::string forPeople(double value) { return peopleText(value); }
std::string forPeople(double value, bool single) {
  // Narrowing comes first: 1.00005f held in a double would be rounded from 1.0000499... to
  // "1.0000" instead of "1.0001".
  return single ? peopleText(static_cast<float>(value)) : peopleText(value);
}

}  // namespace nestanova::summary
