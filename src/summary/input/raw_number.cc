#include "summary/input/raw_number.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

namespace nestanova::summary {
namespace {

/// An exponent's digits are taken up to this value; whatever lies beyond is
/// far out of double's range either way.
constexpr int64_t ExponentBound = int64_t{1} << 40;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSign(char c) { return c == '+' || c == '-'; }
bool isExponentLetter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

}  // namespace

std::optional<double> rawNumberValue(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // The text as std::from_chars takes it: "-" as the only sign, the digits
  // and the point as they stand, the exponent after "e" and only when it has
  // digits:
  //   "+1.5D3" -> "1.5e3"    "-2.5-3" -> "-2.5e-3"    "7.E+" -> "7."
  std::string plain;
  plain.reserve(text.size() + 1);
  size_t i = 0;
  if (isSign(text[i])) {
    if (text[i] == '-') plain += '-';
    ++i;
  }
  // `scale`: the power of ten of the mantissa's first nonzero digit, plus 1
  // ("120.5" -> 3, "0.05" -> -1), which tells a value too small for double
  // from one too large.
  bool digits = false, point = false, nonzero = false;
  int64_t scale = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (isDigit(c)) {
      digits = true;
      if (!nonzero && c == '0') {
        if (point) --scale;
      } else {
        nonzero = true;
        if (!point) ++scale;
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    plain += c;
  }
  if (i < text.size() && (isExponentLetter(text[i]) || isSign(text[i]))) {
    if (isExponentLetter(text[i])) ++i;
    char sign = '+';
    if (i < text.size() && isSign(text[i])) sign = text[i++];
    const size_t first = i;
    int64_t exponent = 0;
    for (; i < text.size() && isDigit(text[i]); ++i)
      if (exponent < ExponentBound) exponent = exponent * 10 + (text[i] - '0');
    scale += sign == '-' ? -exponent : exponent;
    if (i > first) {
      plain += 'e';
      plain += sign;
      plain.append(text.substr(first, i - first));
    }
  }
  if (i != text.size()) return std::nullopt;
  // "." "-" "E3": no digit, the value 0.0, as nestanova reads them.
  if (!digits) return 0.0;

  double value = 0.0;
  const char* const end = plain.data() + plain.size();
  const auto [stop, error] = std::from_chars(plain.data(), end, value);
  if (stop != end) return std::nullopt;
  // from_chars refuses a value that rounds to zero and one beyond the
  // largest double (which the free-form reader never takes: it refuses 2^128
  // and more). A value that rounds to zero is 0.0 correctly rounded.
  if (error == std::errc::result_out_of_range) return scale <= 0 ? std::optional<double>(0.0) : std::nullopt;
  if (error != std::errc{}) return std::nullopt;
  return value + 0.0;  // -0 is +0
}

}  // namespace nestanova::summary
