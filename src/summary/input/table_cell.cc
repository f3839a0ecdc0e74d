/*
 * Classifies one table cell by a fixed sequence of tests, and the first that matches decides.
 * Blank text leaves the result at its defaults; a workbook's number cell, a missing-value token,
 * an ordinary number and a value below the detection limit follow in that order. Numbers go
 * through readTableNumber, whose problem text becomes part of the refusal. No state is kept
 * between calls, so the outcome depends only on the arguments.
 */
#include "summary/input/table_cell.h"

#include <cmath>
#include <limits>

#include "base/failure.h"
#include "summary/common/data_message.h"

namespace nestanova::summary {

std::optional<BelowLimit> belowLimitNamed(std::string_view word) {
  if (word == "half") return BelowLimit::half;
  if (word == "limit") return BelowLimit::limit;
  if (word == "drop") return BelowLimit::drop;
  return std::nullopt;
}

namespace {

char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only `text` is folded, and only its ASCII letters, so `lower` must already be in lower case.
bool sameWord(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (lowerCase(text[i]) != lower[i]) return false;
  return true;
}

/// The value `value` halved as the arithmetic stores it.
double halved(double value, bool single) {
  if (!single) return value / 2;
  // Halving is exact in binary32, but below 2^-126 it is 0.0, as every store.
  float half = std::ldexp(static_cast<float>(value), -1);
  // For example, 2^-126 halves to 2^-127, which is below the smallest normal float and so becomes
  // 0.
  if (std::fabs(half) < std::numeric_limits<float>::min()) half = 0.0f;
  return half;
}

}  // namespace

bool namesNoLimit(std::string_view text) { return sameWord(text, "nd") || sameWord(text, "n.d.") || sameWord(text, "bdl"); }

bool unitLike(std::string_view text, const MissingTokens& missing) {
  // The empty test must come first, because front() needs at least one character.
  if (text.empty() || missing.isMissing(text) || text.front() == '<' || namesNoLimit(text)) return false;
  const char c = text.front();
  return !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.' && c != ',';
}

CellReading readCell(const Field& field, const CellRules& rules, std::optional<double> givenLimit,
                     std::string_view element) {
  using Kind = CellReading::Kind;
  CellReading out;
  std::string_view text = trimBlanks(field.text);
  if (text.empty()) return out;
  // The kind set so far stays in a refused reading: empty for a bad number, belowStated or
  // belowGiven for a limit. `problem` therefore has to be looked at before `kind`.
  const auto refused = [&](const std::string& why) {
    out.problem = "'" + printable(trimBlanks(field.text)) + "' " + why;
    return out;
  };
  if (field.number) {
    // The stored value of a workbook's number cell: a plain number, whatever the options.
    const TableNumber n = readTableNumber(text, NumberStyle{Thousands::none, false, rules.numbers.single});
    if (n.outcome != TableNumber::Outcome::value) return refused(n.problem);
    out.kind = Kind::number;
    out.value = n.value;
    return out;
  }
  // Tokens go before the limit words, so a word listed as missing, even "ND", gives a token and
  // needs no limit.
  if (rules.missing->isMissing(text)) {
    out.kind = Kind::token;
    return out;
  }
  const bool noLimit = namesNoLimit(text);
  if (text.front() != '<' && !noLimit) {
    const TableNumber n = readTableNumber(text, rules.numbers);
    if (n.outcome != TableNumber::Outcome::value) return refused(n.problem);
    out.kind = Kind::number;
    out.value = n.value;
    return out;
  }
  out.kind = noLimit ? Kind::belowGiven : Kind::belowStated;
  if (rules.belowLimit == BelowLimit::error)
    return refused("is below the detection limit; give --below-limit half, limit or drop");
  // Returning before any limit is looked up lets "ND" pass without a given limit; the value stays
  // missing while the kind still tells why.
  if (rules.belowLimit == BelowLimit::drop) return out;
  double limit = 0;
  if (noLimit) {
    if (!givenLimit)
      return refused("gives no limit to take; give it with --detection-limit " +
                     (element.empty() ? std::string("LIMIT") : printable(element) + "=LIMIT") +
                     ", write it as '<LIMIT>', or give --below-limit drop");
    // In nestanova's arithmetic every value is a binary32 one, the option's limit too.
    limit = rules.numbers.single ? static_cast<float>(*givenLimit) : *givenLimit;
  } else {
    // With a decimal comma and half, "< 0,5" loses its "<" and the blank, reads as 0.5 and gives
    // 0.25. A lone "<" leaves empty text, which is refused as not a number.
    const TableNumber n = readTableNumber(trimBlanks(text.substr(1)), rules.numbers);
    if (n.outcome != TableNumber::Outcome::value) return refused(n.problem);
    limit = n.value;
  }
  out.value = rules.belowLimit == BelowLimit::half ? halved(limit, rules.numbers.single) : limit;
  return out;
}

}  // namespace nestanova::summary
