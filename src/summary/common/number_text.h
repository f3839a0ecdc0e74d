// The shortest decimal text of a number: the text that reads back to the
// same value (std::to_chars), single precision for the analyses' figures,
// double for the derived ones.
//   0.1f -> "0.1"    16777216.0f -> "16777216"    0x1p-126f -> "1.1754944e-38"
#pragma once

#include <string>

namespace nestanova::summary {

std::string shortest(float value);
std::string shortest(double value);
/// An analysis' figure: with `single` (--arithmetic single) the float it
/// holds, written as that float; else the double.
///   16.859375, single -> "16.859375"     2.0323691368103027, single -> "2.0323691"
std::string shortest(double value, bool single);

}  // namespace nestanova::summary
