/*
 * Small text helpers for the output formats: quoting and joining CSV fields, padding, joining
 * lists, and turning a figure's value into words for a reader. They return new strings or append
 * to the one given, and share no state.
 */
#include "summary/output/render.h"

#include <type_traits>

#include "summary/output/safe_text.h"
#include "summary/output/significant_digits.h"

namespace nestanova::summary {

std::string csvField(std::string_view text) {
  // The apostrophe goes in before the test for quoting, so it ends up inside the quotes: =1,2
  // becomes '=1,2 and then "'=1,2".
  const std::string cell = spreadsheetCell(text);
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (const char c : cell) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

void csvLine(std::string& out, const std::vector<std::string>& fields) {
  for (size_t i = 0; i < fields.size(); ++i) out += (i ? "," : "") + csvField(fields[i]);
  out += '\n';
}

std::string padRight(const std::string& text, size_t width) {
  // The comparison guards the unsigned subtraction, which would wrap for a text longer than
  // `width`; such a text is returned uncut.
  return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
  std::string text;
  for (size_t i = 0; i < texts.size(); ++i) text += (i ? std::string(separator) : std::string()) + texts[i];
  return text;
}

std::string joined(const SiteLabelList& labels, std::string_view separator) {
  std::string text;
  for (size_t i = 0; i < labels.size(); ++i) {
    if (i) text += separator;
    text += labels[i];
  }
  return text;
}

std::string peopleText(const std::optional<FigureValue>& value) {
  if (!value) return {};
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        // No value at all has already given "", while a monostate is a figure that applies but is
        // empty. The last branch takes the intervals, so a new alternative of FigureValue without
        // `first` and `second` would not compile here.
        if constexpr (std::is_same_v<T, std::monostate>) return "-";
        else if constexpr (std::is_same_v<T, bool>) return v ? "yes" : "no";
        else if constexpr (std::is_same_v<T, int64_t>) return std::to_string(v);
        else if constexpr (std::is_same_v<T, std::string>) return v;
        else if constexpr (std::is_floating_point_v<T>) return forPeople(v);
        else return forPeople(v.first) + " .. " + forPeople(v.second);
      },
      *value);
}

}  // namespace nestanova::summary
