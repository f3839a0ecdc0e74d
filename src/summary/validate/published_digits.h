// Figures compared at the digits they were published with. A published
// figure is a decimal text; ours is a stored binary value. Ours is rounded,
// from its exact binary value and never from its shortest text, at the
// published decimals, halfway away from zero, and the two decimals must be
// equal:
//   published   ours (exact stored value)        ours at the published digits
//   518.16089   518.160888671875     (float)     518.16089    agrees
//   51.58       51.583583831787109375 (float)    51.58        agrees
//   0.125       0.125                            0.13         (halfway: away from zero)
// The shortest text of the float behind 518.16089 is "518.1609"; rounded at
// five decimals that text would give 518.16090, which is why the exact value
// is taken.
//
// A figure that agrees only to a stated number of significant digits has
// both sides rounded to that many:
//   published 565.39868, ours 565.39874267578125, 6 digits: 565.399 = 565.399
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nestanova::summary {

/// An exact decimal number: ±0.d1 d2 d3 ... × 10^exponent, as a string of
/// digits without leading zeros (empty for zero).
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;  ///< where the point stands: the number of digits before it
  int decimals = 0;  ///< how many decimals the text showed (or the rounding kept)
};

/// A published figure: an optional sign, digits and at most one point, e.g.
/// "518.16089", "-3.5", ".5", "12577113." (no decimals); nothing otherwise
/// (no exponent, no blanks).
std::optional<Decimal> parsePublished(std::string_view text);

/// The exact value of `value` (every float and double has a finite decimal
/// expansion); a float widens to double without change. Not for infinities
/// or NaN.
Decimal exactDecimal(double value);

/// `number` rounded to `decimals` decimals (a negative count rounds to tens,
/// hundreds, ...), halfway away from zero.
///   2.345, 2 -> 2.35     -2.345, 2 -> -2.35     999.96, 1 -> 1000.0
Decimal roundedAtDecimals(const Decimal& number, int decimals);

/// `number` rounded to `significant` significant digits, halfway away from
/// zero; a zero stays zero.
///   565.39874267578125, 6 -> 565.399     0.0012345, 2 -> 0.0012
Decimal roundedAtSignificant(const Decimal& number, int significant);

/// The text of a number with exactly its `decimals` decimals:
///   {digits "5181609", exponent 3, decimals 5} -> "518.16090"
/// A zero shows no minus sign.
std::string decimalText(const Decimal& number);

/// Whether two numbers are the same value, however many decimals each shows.
bool sameValue(const Decimal& a, const Decimal& b);

/// How a figure is compared: at the published decimals, or at `significant`
/// digits for a known difference whose reason the expected figures state.
struct Agreement {
  int significant = 0;  ///< 0: at the published decimals
  std::string reason;   ///< why only `significant` digits agree
};

/// The outcome of one comparison: ours as it was compared and, where only
/// some digits agree, the published figure at those digits.
struct Comparison {
  bool agrees = false;
  std::string ours;       ///< ours rounded as the comparison rounds it
  std::string published;  ///< the published figure as the comparison sees it
};

/// Compares `ours` with `published` as `agreement` says; an infinity or NaN
/// of ours never agrees.
///   518.160888671875, "518.16089", {}        -> agrees, "518.16089"
///   565.39874267578125, "565.39868", {}      -> differs, "565.39874"
///   565.39874267578125, "565.39868", {6, ..} -> agrees, "565.399" and "565.399"
Comparison compareAtPublishedDigits(double ours, const Decimal& published, const Agreement& agreement);

}  // namespace nestanova::summary
