// Figures for people: five significant digits, for the HTML report and the
// table format (CSV and JSON keep every digit). The digits are those of the
// shortest text that CSV and JSON write for the same value, rounded half
// away from zero, so that a reader who rounds the CSV figure by hand gets
// the figure shown:
//   7.4161983f   -> "7.4162"       18.0f        -> "18.000"
//   21.333334f   -> "21.333"       0.0f         -> "0"
//   1.00005f     -> "1.0001"   (shortest text "1.00005": the tie goes away from zero,
//                               though the float itself is 1.0000499487...)
//   99999.5      -> "1.0000e+05"   0.000012345  -> "1.2345e-05"
//   -0.0123456   -> "-0.012346"    123456.0     -> "1.2346e+05"
// Fixed notation for decimal exponents −4 to 4, scientific beyond them;
// trailing zeros are kept, as they are significant. Infinities and NaN
// never reach here (every figure is finite or empty).
#pragma once

#include <string>

namespace nestanova::summary {

/// The number of significant digits of a figure meant for people.
inline constexpr int PeopleDigits = 5;

/// `value` with PeopleDigits significant digits, as in the table above.
std::string forPeople(float value);
std::string forPeople(double value);
/// An analysis' figure for people: with `single` the float it holds.
std::string forPeople(double value, bool single);

}  // namespace nestanova::summary
