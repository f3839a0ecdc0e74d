// The numbers of a table's cells: one plain grammar, read one way only.
//
//   number   := sign? mantissa exponent?
//   sign     := "+" | "-"
//   mantissa := whole (DECIMAL digits*)? | DECIMAL digits+
//   whole    := digits | first (GROUP three)+       only with --thousands
//   exponent := ("e" | "E") sign? digits+
//
// DECIMAL is the point, or the comma with --decimal-comma (or --thousands .,
// whose point leaves the comma as the decimal). GROUP is what --thousands
// names: a comma, a point, or a space (a blank, a no-break space U+00A0, a
// narrow no-break space U+202F or a thin space U+2009). A grouped whole part
// is 1 to 3 digits, the first not 0, then groups of exactly three.
//
// A text that this grammar refuses is refused, never read some other way:
// nestanova's raw format writes an exponent after a sign or a D ("1.5+3",
// "1.5D3"), which in a table is a date or a range and no number at all:
//   "2024-01"  "5-10"  "12+3"  "1.5D3"                  -> refused
// A text that the options given do not read but other options would is
// refused with each reading it would get, so that the hint names the option
// that fits the file:
//   "8,311"   no option        -> refused: 8311 with --thousands , or 8.311 with --decimal-comma
//   "8,311"   --thousands ,    -> 8311            "3,14" --thousands , -> refused: 3.14 with --decimal-comma
//   "1.234,5" --thousands .    -> 1234.5          "12 500" --thousands space -> 12500
//   "1,234.5" --decimal-comma  -> refused: 1234.5 with --thousands ,
//
// The value is correctly rounded to double (std::from_chars); under
// nestanova's arithmetic (single) it is nestanova's own conversion to
// binary32 (convertReal), so a table gives the raw format's values to the
// last bit. A zero is +0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nestanova::summary {

/// What --thousands names as the separator of digit groups; `none` when it
/// is not given, `confirmedNone` for --thousands none (no number groups its
/// digits, so that a decimal comma before three digits is one).
enum class Thousands : uint8_t { none, comma, point, space, confirmedNone };

/// How the numbers of a table are written and read.
struct NumberStyle {
  Thousands thousands = Thousands::none;
  bool decimalComma = false;  ///< --decimal-comma; --thousands . implies it
  bool single = false;        ///< nestanova's own conversion to binary32

  /// The decimal separator: ',' or '.'.
  char decimal() const { return decimalComma || thousands == Thousands::point ? ',' : '.'; }
};

/// The value of --thousands: "," or "comma", "." or "point", "space" or " ", "none".
std::optional<Thousands> parseThousands(std::string_view text);

/// Whether the options --thousands and --decimal-comma can go together:
/// nothing when they can, else the complaint ("--thousands , and
/// --decimal-comma cannot both have the comma").
std::optional<std::string> styleConflict(const NumberStyle& style);

/// A cell's text read as a number.
struct TableNumber {
  enum class Outcome : uint8_t { value, notNumber, outOfRange };
  Outcome outcome = Outcome::notNumber;
  double value = 0.0;  ///< with Outcome::value
  /// Otherwise what follows the quoted text in the message, e.g.
  /// "is not a number; it reads as 8311 with --thousands , or as 8.311 with --decimal-comma: give the option the file is written with".
  std::string problem;
};

/// Reads `text` (without blanks around it) by `style`.
TableNumber readTableNumber(std::string_view text, const NumberStyle& style);

/// Whether some option set reads `text` as a number: "8,311", "12 500",
/// "1.5" -> true; "2024-01", "abc", "" -> false.
bool readsAsNumber(std::string_view text);

/// Whether `text` shows commas as separators of digit groups, so that no
/// comma of its column is a decimal comma: it reads with --thousands , and
/// has two commas or a point after its comma.
///   "1,234,567"  "1,234.5"  -> true       "8,311"  "3,14"  "1.5"  -> false
bool showsCommaGroups(std::string_view text);

/// Whether `text` is a whole number of 1 to 3 digits (the first not 0), a
/// comma and three digits: what a thousands separator and a decimal comma
/// both write.
///   "8,311"  "-12,500"  -> true       "0,512"  "3,14"  "1,2345"  "1,234,567"  -> false
bool looksGrouped(std::string_view text);

}  // namespace nestanova::summary
