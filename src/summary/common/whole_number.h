// Whole decimal numbers in the texts of nestanova-summary: option values,
// the columns of a table's header and the keys of an expected-figure file.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace nestanova::summary {

/// A whole decimal number of type T in the whole of `text`, without sign
/// or blanks; nothing when the text is not one or does not fit T.
///   "12" -> 12    "012" -> 12    "" "+1" "-1" " 1" "1x" -> nothing
///   "2147483648" as int32_t -> nothing
template <typename T>
std::optional<T> wholeNumber(std::string_view text) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

/// A whole number of at least 1 in the whole of `text`: "3" -> 3, "0" -> nothing.
template <typename T>
std::optional<T> countingNumber(std::string_view text) {
  const auto value = wholeNumber<T>(text);
  if (!value || *value < 1) return std::nullopt;
  return value;
}

}  // namespace nestanova::summary
