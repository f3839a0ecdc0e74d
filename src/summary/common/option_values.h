// The values that options take, read and written the same way wherever
// they appear: on the command line and in a validation data set's expected
// figures.
//   "3x2x2" -> design {3, 2, 2} -> "3x2x2"     "Cu,Zn" -> {"Cu", "Zn"}     "2" -> K 2
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anova/design.h"

namespace nestanova::summary {

/// "3x2x2" -> {3, 2, 2}; every size at least 1, and the number of values
/// of one element must fit a 32-bit count; `elements` stays 0.
std::optional<Design> parseDesign(std::string_view text);
/// The design as --design takes it: {12, 2, 2} -> "12x2x2".
std::string designText(const Design& design);
/// "Cu,Zn,Pb" -> {"Cu", "Zn", "Pb"}; no name may be empty.
std::optional<std::vector<std::string>> parseNames(std::string_view text);
/// A finite decimal number in the whole of `text`.
std::optional<double> decimalNumber(std::string_view text);
/// A coverage factor K, 0 < K <= 100: "2" -> 2.0, "0" -> nothing.
std::optional<double> parseCoverage(std::string_view text);

}  // namespace nestanova::summary
