// Reading the keyboard's answers and the raw-data file: read requests on the
// lines of a source (input_lines.h), the text read of the file name, and
// free-form reads of integers and reals.
//
// One read is one request: beginRead (which always fetches a new line), one
// read call per target in list order, endRead. A target is written only when
// a complete, valid value has been read for it; a null value, a slash or a
// failure leaves it as it was. Every failure goes to raiseFailure when it is
// found; when the run goes on the request is stopped, so every later target
// of the request keeps its value too.
//
// Free-form values, for three targets (· = unchanged):
//   "20 2 2"  "20,2,2"  "20 , 2 , 2"  "20\t2\t2"   ->  20  2  2
//   "20 2" then "2" on the next line              ->  20  2  2
//   "20,,2"   "20 ,,2"                            ->  20  ·  2
//   ",2,3"                                        ->  ·   2  3
//   "3*7"                                         ->  7   7  7
//   "3*"   "3*,"   "3*/"                          ->  ·   ·  ·
//   "2*5 9"                                       ->  5   5  9
//   "20/"                                         ->  20  ·  ·
//   "20 2 2 7"                                    ->  20  2  2   (the 7 is never read)
//
// Reals: sign, mantissa with at most one point, exponent after E, e, D, d or
// a sign. The mantissa's digits go into an integer M ≤ 2,147,483,647; the
// digits that would take it beyond are dropped, each one before the point
// counting as a power of ten:
//   ".5" -> 0.5    "5." -> 5.0    "-.5E-1" -> -0.05    "1.5+3" -> 1500
//   "." "-" "E3" "0E99" "1E-46" -> 0.0
//   "1234567890123" -> 1234567890 × 10^3 (the last three digits dropped, not rounded)
//   "16777217" -> 16777218 (M is rounded to single precision, ties away from zero)
//
// Failures (class/subclass):
//   integer: "-" "abc" 9/37   "3.0" "1E3" "12x" 9/39   "2147483648" "-2147483648" 9/42
//   real:    "abc" "12abc" "1.2.3" 9/49   "1E32000" 9/67   "1E39" "1e99x" 9/68
//   repeat:  "0*2" 9/65   "2147483648*1" 9/42
//   lines:   longer than 253 characters 10/39   a request on a source at its end 10/47
//            no line left 10/52   read refused 11/3   source whose open failed 11/124
#pragma once

#include <cstdint>
#include <string_view>

#include "textio/input_lines.h"

namespace nestanova {

/// What a repeated item hands to the targets after the first.
enum class HeldKind : uint8_t { null, integer, real };

/// The state of one read, from beginRead to endRead.
struct ReadRequest {
  InputSource* source = nullptr;
  bool stopped = false;       ///< a slash or a reported failure: later targets stay unchanged
  bool endedByBlank = false;  ///< the last value ended at a blank, tab or line end, so a
                              ///< comma that follows is its separator, not a null value
  int32_t repeatLeft = 1;     ///< targets still to receive the held item (1 = none pending)
  HeldKind heldKind = HeldKind::null;
  int32_t heldInteger = 0;
  float heldReal = 0.0f;
};

/// Starts a request on `source` and fetches its next line, even for a
/// request that will take no targets. A source at its end is failure 10/47,
/// an unusable source 11/124; both stop the request.
ReadRequest beginRead(InputSource& source);

/// Fills `target` with the next `length` characters of the current line (the
/// whole line, for the first read of a request), as they stand, padded with
/// blanks. Never fetches a line.
///   "  data.txt", 30 -> "  data.txt" and 20 blanks      "", 30 -> 30 blanks
void readText(ReadRequest& request, char* target, int length);

/// Reads the next free-form value into a 32-bit integer target.
///   "+7" -> 7    "2147483647" -> 2147483647    "-0" -> 0
void readInteger(ReadRequest& request, int32_t& target);

/// Reads the next free-form value into a single-precision target; −0.0 is
/// stored as 0.0.
void readReal(ReadRequest& request, float& target);

/// Ends the request: nothing more is read from the current line.
void endRead(ReadRequest& request);

/// A real's text converted by the rules above, from the start of the text to
/// the first character that cannot continue it.
struct RealConversion {
  enum class Outcome : uint8_t { value, exponentTooLarge, outOfRange };
  Outcome outcome = Outcome::value;
  float value = 0.0f;      ///< with Outcome::value; −0.0 is stored as 0.0
  int length = 0;          ///< characters taken; for a failure, the index where it was found
  bool hasDigits = false;  ///< the mantissa had a digit ("." "-" "E3" have none)
};

/// Converts the real at the start of `text`, exactly as readReal converts
/// a value, so that other readers of numbers make the same single-precision
/// value of the same text:
///   "0.1"    -> 0x1.99999ap-4, length 3     "16777217" -> 16777218, length 8
///   "2.5x"   -> 2.5, length 3               "-"        -> 0.0, length 1, no digits
///   "1E39"   -> outOfRange, length 4        "1E32000"  -> exponentTooLarge, length 6
RealConversion convertReal(std::string_view text);

}  // namespace nestanova
