/*
 * Turns the option's text into limits and looks them up by element name. A text without an equals
 * sign gives one limit for all elements; otherwise parse walks the comma-separated items, and a
 * lookup tries these named limits before the general one.
 */
#include "summary/input/detection_limits.h"

#include <algorithm>

#include "base/failure.h"
#include "summary/input/table_number.h"

namespace nestanova::summary {
namespace {

std::optional<double> limitOf(std::string_view text, std::string& error) {
  const TableNumber n = readTableNumber(text, NumberStyle{});
  // The negated comparison refuses a NaN along with zero and negative numbers.
  if (n.outcome != TableNumber::Outcome::value || !(n.value > 0)) {
    error = "--detection-limit needs limits above 0, such as 0.5 or Cu=0.5,Zn=1, not '" + std::string(text) + "'";
    return std::nullopt;
  }
  return n.value;
}

// Only A to Z are folded, so other bytes must match exactly. The size test keeps std::equal within
// b.
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

}  // namespace

std::optional<double> DetectionLimits::of(std::string_view name) const {
  for (const auto& [element, limit] : byElement)
    if (sameName(element, trimBlanks(name))) return limit;
  return every;
}

std::optional<DetectionLimits> DetectionLimits::parse(std::string_view text, std::string& error) {
  DetectionLimits limits;
  if (text.find('=') == std::string_view::npos) {
    limits.every = limitOf(trimBlanks(text), error);
    if (!limits.every) return std::nullopt;
    return limits;
  }
  // The <= gives a trailing comma one last, empty item, which is refused: in "Cu=1," the comma at
  // 4 sets i to 5, the size.
  for (size_t i = 0; i <= text.size();) {
    const size_t end = std::min(text.find(',', i), text.size());
    const std::string_view item = text.substr(i, end - i);
    i = end + 1;
    const size_t equals = item.find('=');
    const std::string_view name = trimBlanks(item.substr(0, equals));
    // This test must precede equals + 1, which would wrap to 0 for npos.
    if (equals == std::string_view::npos || name.empty()) {
      error = "--detection-limit needs ELEMENT=LIMIT for each element (Cu=0.5,Zn=1), not '" + std::string(item) + "'";
      return std::nullopt;
    }
    const auto limit = limitOf(trimBlanks(item.substr(equals + 1)), error);
    if (!limit) return std::nullopt;
    for (const auto& given : limits.byElement) {
      if (sameName(given.first, name)) {
        error = "--detection-limit gives " + std::string(name) + " twice";
        return std::nullopt;
      }
    }
    limits.byElement.emplace_back(name, *limit);
  }
  return limits;
}

}  // namespace nestanova::summary
