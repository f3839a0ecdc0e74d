#include "summary/validate/published_digits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace nestanova::summary {
namespace {

/// Builds a Decimal from the digits before and after the point, dropping
/// leading zeros (each moves the point) and trailing zeros (value kept).
Decimal fromParts(bool negative, std::string_view whole, std::string_view fraction) {
  Decimal d;
  d.digits = std::string(whole) + std::string(fraction);
  d.exponent = static_cast<int>(whole.size());
  d.decimals = static_cast<int>(fraction.size());
  const size_t first = d.digits.find_first_not_of('0');
  if (first == std::string::npos) {
    d.digits.clear();
    d.exponent = 0;
  } else {
    d.digits.erase(0, first);
    d.exponent -= static_cast<int>(first);
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
  }
  d.negative = negative && !d.digits.empty();
  return d;
}

/// Adds one unit in the last place of a string of digits: "1299" -> "1300",
/// "999" -> "1000" (one digit longer).
bool incremented(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
  return true;
}

}  // namespace

std::optional<Decimal> parsePublished(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  if (whole.size() + fraction.size() == 0) return std::nullopt;
  for (const std::string_view part : {whole, fraction}) {
    for (const char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
    }
  }
  return fromParts(negative, whole, fraction);
}

Decimal exactDecimal(double value) {
  // A double is m × 2^e with e ≥ −1074, so 1074 decimals hold every one of
  // them exactly and to_chars has nothing left to round: it only writes the
  // expansion out, followed by zeros.
  constexpr int AllDecimals = 1074;
  char buffer[1 + 309 + 1 + AllDecimals + 16];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, AllDecimals);
  std::string_view text(buffer, ec == std::errc{} ? static_cast<size_t>(end - buffer) : 0);
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const size_t point = text.find('.');
  Decimal d = fromParts(negative, text.substr(0, point), text.substr(point + 1));
  d.decimals = std::max(0, static_cast<int>(d.digits.size()) - d.exponent);
  return d;
}

Decimal roundedAtDecimals(const Decimal& number, int decimals) {
  Decimal r = number;
  r.decimals = decimals;
  const long keep = static_cast<long>(number.exponent) + decimals;  // digits that stay
  if (keep >= static_cast<long>(number.digits.size())) return r;
  if (keep < 0) {
    // The number is below a tenth of the last kept unit: it rounds to zero.
    r.digits.clear();
    r.exponent = 0;
    r.negative = false;
    return r;
  }
  // The first dropped digit decides: 5 or more (a halfway case included)
  // rounds the magnitude up.
  r.digits = number.digits.substr(0, static_cast<size_t>(keep));
  if (number.digits[static_cast<size_t>(keep)] >= '5' && incremented(r.digits)) ++r.exponent;
  r.digits.erase(r.digits.find_last_not_of('0') + 1);
  if (r.digits.empty()) {
    r.exponent = 0;
    r.negative = false;
  }
  return r;
}

Decimal roundedAtSignificant(const Decimal& number, int significant) {
  if (number.digits.empty()) return number;
  return roundedAtDecimals(number, significant - number.exponent);
}

std::string decimalText(const Decimal& number) {
  const auto digitAt = [&](long position) {  // position 0: the first of `digits`
    return position >= 0 && position < static_cast<long>(number.digits.size())
               ? number.digits[static_cast<size_t>(position)]
               : '0';
  };
  std::string text = number.negative && !number.digits.empty() ? "-" : "";
  if (number.exponent <= 0) {
    text += '0';
  } else {
    for (long i = 0; i < number.exponent; ++i) text += digitAt(i);
  }
  if (number.decimals > 0) {
    text += '.';
    for (long i = 0; i < number.decimals; ++i) text += digitAt(number.exponent + i);
  }
  return text;
}

bool sameValue(const Decimal& a, const Decimal& b) {
  if (a.digits.empty() || b.digits.empty()) return a.digits.empty() && b.digits.empty();
  return a.negative == b.negative && a.digits == b.digits && a.exponent == b.exponent;
}

Comparison compareAtPublishedDigits(double ours, const Decimal& published, const Agreement& agreement) {
  Comparison c;
  if (!std::isfinite(ours)) {
    c.ours = std::isnan(ours) ? "nan" : ours < 0 ? "-inf" : "inf";
    c.published = decimalText(published);
    return c;
  }
  const Decimal exact = exactDecimal(ours);
  if (agreement.significant == 0) {
    const Decimal rounded = roundedAtDecimals(exact, published.decimals);
    c.agrees = sameValue(rounded, published);
    c.ours = decimalText(rounded);
    c.published = decimalText(published);
  } else {
    const Decimal rounded = roundedAtSignificant(exact, agreement.significant);
    const Decimal shown = roundedAtSignificant(published, agreement.significant);
    c.agrees = sameValue(rounded, shown);
    c.ours = decimalText(rounded);
    c.published = decimalText(shown);
  }
  return c;
}

}  // namespace nestanova::summary
