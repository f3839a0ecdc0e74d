/*
 * Writes numbers through one template, whose argument type decides how many digits are needed to
 * read the value back.
 */
#include "summary/common/number_text.h"

#include <charconv>

namespace nestanova::summary {
namespace {

template <typename T>
std::string shortestText(T value) {
  // A double takes at most 24 characters, as in -2.2250738585072014e-308.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string shortest(float value) { return shortestText(value); }
std::string shortest(double value) { return shortestText(value); }
std::string shortest(double value, bool single) {
  return single ? shortestText(static_cast<float>(value)) : shortestText(value);
}

}  // namespace nestanova::summary
