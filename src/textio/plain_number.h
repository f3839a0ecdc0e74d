// The one-pass reading of plain numbers: the common form of a raw-data
// value ("12.5", "-0.031", "4096") read in a single pass over its
// characters to the very binary32 value the free-form reader
// (free_form_reader.h) makes of it, and a site's line of such numbers read
// the same way. Anything outside the plain form is declined, for the
// free-form reader to read by its own rules.
//
// A plain number is
//   an optional sign (+ or -),
//   a mantissa of decimal digits with at most one point anywhere among
//   them (before, between or after the digits): at least one digit, at most
//   PlainDigits (9) of them from the first nonzero one on (leading zeros are
//   not counted) and at most PlainDigits after the point,
//   no exponent,
// and it must be followed by the end of the text or by a character that
// ends a value: a blank, a tab, a comma or a slash.
//   "12.5"  "-.5"  "5."  "+007"  "999999999"  "0.000000001"  "-0"   plain
//   "1E3"  "1.5+3"  "1234567890"  "0.0000000001"  "."  "-"  "3*2"
//   "1.2.3"  "12a"                                                 declined
//
// Why it is exact: with at most nine significant digits the mantissa M is
// below 10^9 < 2^31, so the free-form reader keeps every digit (it drops
// digits only beyond 2,147,483,647; leading zeros keep M at 0), and its
// decimal exponent N is minus the number of digits after the point, 0 to
// −9, well inside its range of ±77.
// Its value is then M rounded to binary32 and scaled by scaleByTen(·, N),
// and the one-pass form takes these very steps: the same rounding
// (roundToBinary32) and the same steps down (stepDown, decimal_steps.h),
// on the same working number. A zero mantissa is +0.0 for either sign, as
// the reader stores −0.0.
#pragma once

#include <cstdint>
#include <string_view>

namespace nestanova {

/// The most digits a plain number's mantissa has.
constexpr int PlainDigits = 9;

/// A plain number's value and the characters it takes; `length` 0 when the
/// text does not start with a plain number.
struct PlainNumber {
  float value = 0.0f;
  int length = 0;
};

/// The plain number at the start of `text`:
///   "12.5 7"  -> 12.5, length 4       "-0.1,"  -> -0x1.99999ap-4, length 4
///   "1e3"     -> declined             "12"     -> 12, length 2
PlainNumber parsePlainNumber(std::string_view text);

/// The value of a plain number from its parts: digits M (below 10^9) with
/// `fractionDigits` (0 to 9) of them after the point, and its sign.
///   (false, 125, 1) -> 12.5      (true, 0, 3) -> +0.0
float plainValue(bool negative, uint32_t m, int fractionDigits);

/// Where the last value of a plain record stands in its line, as the reader
/// keeps it for diagnostics (InputSource::valueFirstColumn and
/// valueLastColumn): the 1-based columns of its first and last character.
struct PlainRecordEnd {
  int firstColumn = 0, lastColumn = 0;
};

/// Reads `count` (at least 1) values from `line`, one line as the reader's
/// line rules deliver it (without its line end), when the free-form reader
/// would take all of them from this line as plain numbers with nothing but
/// separators between them: optional blanks and tabs, then the numbers,
/// each two separated by blanks and tabs with at most one comma among them,
/// the last followed by the end of the line, a blank, a tab, a comma or a
/// slash (whatever follows it is never read). Returns false, with `values`
/// in an unspecified state, for any other line: one that runs out before
/// `count` values, holds a null value (two commas, a leading comma), a
/// slash before the last value, a repeat count or any number that is not
/// plain. A true return gives the targets exactly what beginRead, `count`
/// readReal calls and endRead would give them, and `end` (when given) the
/// place of the last value.
///   "1 2,3 ,4 , 5"  count 5  -> 1 2 3 4 5
///   "1 2 3 lab book"  count 3 -> 1 2 3
///   "1,,2"  "1 2/"  "3*2"  "1 2"  count 3  -> false
bool parsePlainRecord(std::string_view line, float* values, int count, PlainRecordEnd* end = nullptr);

}  // namespace nestanova
