/*
 * Turns option texts into values and a design back into text. Each parser takes the whole text or
 * returns nothing, so a caller never gets a partly read value. The coverage factor goes through
 * the general number parser first and then has its range checked.
 */
#include "summary/common/option_values.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "summary/common/whole_number.h"

namespace nestanova::summary {

std::optional<Design> parseDesign(std::string_view text) {
  Design design;
  int32_t* sizes[] = {&design.sites, &design.samples, &design.analyses};
  for (int part = 0; part < 3; ++part) {
    // The last part takes all that is left, so in "3x2x2x1" it is "2x1", which fails as a number.
    const size_t cross = part < 2 ? text.find('x') : std::string_view::npos;
    if (part < 2 && cross == std::string_view::npos) return std::nullopt;
    const auto size = countingNumber<int32_t>(text.substr(0, cross));
    if (!size) return std::nullopt;
    *sizes[part] = *size;
    text = cross == std::string_view::npos ? std::string_view{} : text.substr(cross + 1);
  }
  const int64_t values = int64_t{design.sites} * design.samples * design.analyses;
  if (values > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return design;
}

std::string designText(const Design& design) {
  return std::to_string(design.sites) + "x" + std::to_string(design.samples) + "x" + std::to_string(design.analyses);
}

std::optional<std::vector<std::string>> parseNames(std::string_view text) {
  std::vector<std::string> names;
  while (true) {
    const size_t comma = text.find(',');
    const std::string_view name = text.substr(0, comma);
    // An empty text fails here at once, and "Cu," fails on the second round, when nothing is left
    // after the comma.
    if (name.empty()) return std::nullopt;
    names.emplace_back(name);
    if (comma == std::string_view::npos) return names;
    text = text.substr(comma + 1);
  }
}

std::optional<double> decimalNumber(std::string_view text) {
  double x = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), x);
  // from_chars stops at the first character it cannot use, so "2x" is refused by the end check; it
  // also reads "inf" and "nan", which isfinite refuses.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(x)) return std::nullopt;
  return x;
}

std::optional<double> parseCoverage(std::string_view text) {
  const auto k = decimalNumber(text);
  if (!k || *k <= 0.0 || *k > 100.0) return std::nullopt;
  return k;
}

}  // namespace nestanova::summary
