#include "textio/format_string.h"

#include <cstddef>

namespace nestanova {
namespace {

/// Counts and widths above this are not read: no record has more columns.
constexpr int LargestCount = 255;

/// The characters of a format string with its blanks left out, lower case.
class FormatText {
 public:
  explicit FormatText(std::string_view text) : text_(text) {}

  /// The next character without taking it; '\0' at the end.
  char peek() {
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
    if (at_ == text_.size()) return '\0';
    const char c = text_[at_];
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  char take() {
    const char c = peek();
    if (c != '\0') ++at_;
    return c;
  }
  bool takeIf(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }
  /// An unsigned number, or −1 when no digit stands here or it exceeds 255.
  int number() {
    if (peek() < '0' || peek() > '9') return -1;
    int n = 0;
    while (peek() >= '0' && peek() <= '9') {
      n = n * 10 + (take() - '0');
      if (n > LargestCount) return -1;
    }
    return n;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

/// Reads one item after its optional count; false when it is not one.
bool readItem(FormatText& in, FormatItem& item) {
  const int count = in.number();
  if (count == 0) return false;
  switch (in.take()) {
    case 'x':
      item = {FormatItemKind::skip, 1, count < 0 ? 1 : count, 0};
      return true;
    case 'a':
      item = {FormatItemKind::text, count < 0 ? 1 : count, 0, 0};
      return true;
    case 'f': {
      const int width = in.number();
      if (width <= 0 || !in.takeIf('.')) return false;
      const int decimals = in.number();
      if (decimals < 0) return false;
      item = {FormatItemKind::real, count < 0 ? 1 : count, width, decimals};
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

FormatString readFormat(std::string_view text) {
  FormatString format;
  FormatText in(text);
  if (!in.takeIf('(')) return format;
  if (in.takeIf(')')) {
    format.complete = in.peek() == '\0';
    return format;
  }
  while (format.count < MaxFormatItems) {
    FormatItem item;
    if (!readItem(in, item)) return format;
    format.items[static_cast<size_t>(format.count++)] = item;
    if (in.takeIf(')')) {
      format.complete = in.peek() == '\0';
      return format;
    }
    if (!in.takeIf(',')) return format;
  }
  return format;
}

}  // namespace nestanova
