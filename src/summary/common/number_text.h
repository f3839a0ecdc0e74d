// The shortest decimal text of a number: the text that reads back to the
// same value (std::to_chars), single precision for the analyses' figures,
// double for the derived ones.
//   0.1f -> "0.1"    16777216.0f -> "16777216"    0x1p-126f -> "1.1754944e-38"
#pragma once

#include <string>

namespace nestanova::summary {

std::string shortest(float value);
std::string shortest(double value);

}  // namespace nestanova::summary
