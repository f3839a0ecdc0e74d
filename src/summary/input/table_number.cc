#include "summary/input/table_number.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <system_error>

#include "summary/common/number_text.h"
#include "textio/free_form_reader.h"

namespace nestanova::summary {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// The length of the group separator at the start of `rest` by `thousands`,
/// 0 when there is none.
size_t groupSeparator(std::string_view rest, Thousands thousands) {
  switch (thousands) {
    case Thousands::none:
    case Thousands::confirmedNone:
      return 0;
    case Thousands::comma:
      return rest.starts_with(',') ? 1 : 0;
    case Thousands::point:
      return rest.starts_with('.') ? 1 : 0;
    case Thousands::space:
      if (rest.starts_with(' ')) return 1;
      if (rest.starts_with("\xC2\xA0")) return 2;                                  // U+00A0
      if (rest.starts_with("\xE2\x80\xAF") || rest.starts_with("\xE2\x80\x89")) return 3;  // U+202F, U+2009
      return 0;
  }
  return 0;
}

/// The text as from_chars and convertReal take it (the sign "-" only, the
/// point, the exponent after "e"), when `text` follows the grammar by
/// `style`; nothing when it does not.
///   "+1,234.5" by --thousands ,  ->  "1234.5"        "3,5e-2" by --decimal-comma  ->  "3.5e-2"
std::optional<std::string> plainText(std::string_view text, const NumberStyle& style) {
  std::string out;
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') out += '-';
    ++i;
  }
  // The whole part, its groups checked as they end.
  size_t digits = 0, groupDigits = 0, groups = 0;
  bool leadingZero = false;
  while (i < text.size()) {
    if (isDigit(text[i])) {
      if (digits == 0) leadingZero = text[i] == '0';
      out += text[i++];
      ++digits, ++groupDigits;
      continue;
    }
    const size_t separator = groupSeparator(text.substr(i), style.thousands);
    if (separator == 0) break;
    // A group ends: the first of 1 to 3 digits, not led by 0; every later one of 3.
    if (groups == 0 ? (groupDigits == 0 || groupDigits > 3 || leadingZero) : groupDigits != 3) return std::nullopt;
    ++groups, groupDigits = 0;
    i += separator;
  }
  if (groups > 0 && groupDigits != 3) return std::nullopt;
  size_t fraction = 0;
  if (i < text.size() && text[i] == style.decimal()) {
    out += '.';
    for (++i; i < text.size() && isDigit(text[i]); ++i, ++fraction) out += text[i];
  }
  if (digits + fraction == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    out += 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) out += text[i++];
    size_t exponent = 0;
    for (; i < text.size() && isDigit(text[i]); ++i, ++exponent) out += text[i];
    if (exponent == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  return out;
}

/// The value of a text that follows the grammar.
TableNumber convert(const std::string& plain, const NumberStyle& style) {
  TableNumber n;
  if (style.single) {
    const RealConversion real = convertReal(plain);
    if (real.outcome == RealConversion::Outcome::outOfRange) {
      n.outcome = TableNumber::Outcome::outOfRange;
      n.problem = "is beyond the single-precision range";
    } else if (real.outcome == RealConversion::Outcome::exponentTooLarge) {
      n.outcome = TableNumber::Outcome::outOfRange;
      n.problem = "has an exponent of 32000 or more";
    } else {
      n.outcome = TableNumber::Outcome::value;
      n.value = static_cast<double>(real.value);
    }
    return n;
  }
  double value = 0.0;
  const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (ec != std::errc{} || end != plain.data() + plain.size()) {
    // from_chars refuses what overflows and what rounds to zero without being zero.
    n.outcome = TableNumber::Outcome::outOfRange;
    n.problem = "is beyond the range of double precision (about 1e-308 to 1e308)";
    return n;
  }
  n.outcome = TableNumber::Outcome::value;
  n.value = value + 0.0;  // -0 is +0
  return n;
}

/// The option sets that a refused text may fit, fewest options first, with
/// the command-line words that name each.
struct Alternative {
  NumberStyle style;
  const char* words;
};
constexpr std::array<Alternative, 6> Alternatives = {{
    {{Thousands::none, false, false}, ""},
    {{Thousands::none, true, false}, "--decimal-comma"},
    {{Thousands::comma, false, false}, "--thousands ,"},
    {{Thousands::space, false, false}, "--thousands space"},
    {{Thousands::point, true, false}, "--thousands ."},
    {{Thousands::space, true, false}, "--thousands space --decimal-comma"},
}};

bool sameReading(const NumberStyle& a, const NumberStyle& b) {
  const auto groups = [](Thousands t) { return t == Thousands::confirmedNone ? Thousands::none : t; };
  return groups(a.thousands) == groups(b.thousands) && a.decimal() == b.decimal();
}

/// The words of the options `style` gives, for "without ...": "--decimal-comma".
std::string givenWords(const NumberStyle& style) {
  for (const Alternative& a : Alternatives)
    if (sameReading(a.style, style)) return a.words;
  return "";
}

/// "; it reads as 8311 with --thousands , or as 8.311 with --decimal-comma: give the option the file is written with",
/// or nothing when no other options read `text`.
std::string otherReadings(std::string_view text, const NumberStyle& style) {
  std::string list;
  size_t count = 0;
  std::array<double, Alternatives.size()> seen{};
  for (const Alternative& a : Alternatives) {
    if (sameReading(a.style, style)) continue;
    const auto plain = plainText(text, a.style);
    if (!plain) continue;
    NumberStyle other = a.style;
    other.single = style.single;
    const TableNumber n = convert(*plain, other);
    if (n.outcome != TableNumber::Outcome::value) continue;
    // A reading that fewer options give already is not named again.
    bool known = false;
    for (size_t k = 0; k < count; ++k) known = known || seen[k] == n.value;
    if (known) continue;
    seen[count++] = n.value;
    const std::string words = *a.words ? std::string("with ") + a.words : "without " + givenWords(style);
    const std::string shown = style.single ? shortest(static_cast<float>(n.value)) : shortest(n.value);
    list += (list.empty() ? "" : " or ") + std::string("as ") + shown + " " + words;
  }
  if (list.empty()) return "";
  return "; it reads " + list + (count > 1 ? ": give the option the file is written with" : ": give it if the file is written so");
}

/// Why `text` is refused by `style`, before the other readings.
std::string reason(std::string_view text, const NumberStyle& style) {
  // A sign or a D after a digit: the raw format's exponent, a date or a range.
  for (size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    const bool afterDigit = isDigit(text[i - 1]) || text[i - 1] == '.' || text[i - 1] == ',';
    if (afterDigit && (c == '+' || c == '-' || c == 'd' || c == 'D') && i + 1 < text.size() &&
        (isDigit(text[i + 1]) || text[i + 1] == '+' || text[i + 1] == '-'))
      return ": an exponent is written after e or E (as 5e-10), and a date or a range is not a value";
  }
  const char group = style.thousands == Thousands::comma ? ',' : style.thousands == Thousands::point ? '.' : '\0';
  if (group != '\0' && text.find(group) != std::string_view::npos)
    return std::string(": with --thousands ") + group + " the " + (group == ',' ? "comma" : "point") +
           " separates groups of three digits";
  if (style.decimal() == ',' && style.thousands != Thousands::point && text.find('.') != std::string_view::npos)
    return ": with --decimal-comma a number has no point";
  return "";
}

}  // namespace

bool looksGrouped(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos || comma == 0 || comma > 3 || text.size() != comma + 4 || text.front() == '0')
    return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ',' || isDigit(c); }) &&
         std::count(text.begin(), text.end(), ',') == 1;
}

std::optional<Thousands> parseThousands(std::string_view text) {
  if (text == "," || text == "comma") return Thousands::comma;
  if (text == "." || text == "point") return Thousands::point;
  if (text == " " || text == "space") return Thousands::space;
  if (text == "none") return Thousands::confirmedNone;
  return std::nullopt;
}

std::optional<std::string> styleConflict(const NumberStyle& style) {
  if (style.thousands == Thousands::comma && style.decimalComma)
    return "--thousands , and --decimal-comma cannot both have the comma";
  return std::nullopt;
}

TableNumber readTableNumber(std::string_view text, const NumberStyle& style) {
  if (const auto plain = plainText(text, style)) return convert(*plain, style);
  TableNumber n;
  n.problem = "is not a number" + reason(text, style) + otherReadings(text, style);
  return n;
}

bool readsAsNumber(std::string_view text) {
  return std::any_of(Alternatives.begin(), Alternatives.end(),
                     [&](const Alternative& a) { return plainText(text, a.style).has_value(); });
}

bool showsCommaGroups(std::string_view text) {
  const auto commas = std::count(text.begin(), text.end(), ',');
  if (commas == 0 || !plainText(text, NumberStyle{Thousands::comma, false, false})) return false;
  const size_t point = text.find('.');
  return commas >= 2 || (point != std::string_view::npos && point > text.find(','));
}

}  // namespace nestanova::summary
