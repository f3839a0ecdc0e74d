#include "summary/input/sheet_table.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <tuple>
#include <vector>

namespace nestanova::summary {
namespace {

/// The text of a sheet and where each cell's field begins in it, in the
/// order of the text.
class SheetText {
 public:
  SheetText(const Sheet& sheet, bool decimalComma) {
    for (const Row& row : sheet.rows) {
      while (line_ < row.line) put('\r'), put('\n');  // the sheet's row numbers are the text's lines
      for (size_t c = 0; c < row.fields.size(); ++c) {
        const Field& f = row.fields[c];
        if (c > 0) put(',');
        starts_.push_back({line_, column_, &f});
        put('"');
        for (const char ch : f.text) {
          if (ch == '"') put('"');
          put(f.number && decimalComma && ch == '.' ? ',' : ch);
        }
        put('"');
      }
      put('\r'), put('\n');
    }
  }

  const std::string& text() const { return text_; }

  /// `message` with the place in the text that begins it ("FILE:LINE:COLUMN: ")
  /// made the place of the cell whose field holds it ("FILE:SHEET!B3: ").
  std::string placed(const std::string& message, const std::string& file, const std::string& sheet) const {
    if (!message.starts_with(file + ":")) return message;
    const std::string_view rest = std::string_view(message).substr(file.size() + 1);
    int line = 0, column = 0;
    const char* p = rest.data();
    const char* end = rest.data() + rest.size();
    auto r = std::from_chars(p, end, line);
    if (r.ec != std::errc() || r.ptr == end || *r.ptr != ':') return message;
    r = std::from_chars(r.ptr + 1, end, column);
    if (r.ec != std::errc() || end - r.ptr < 2 || r.ptr[0] != ':' || r.ptr[1] != ' ') return message;
    // The last field that begins at or before the place.
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), std::make_pair(line, column),
                                        [](const auto& at, const Start& s) { return at < std::make_pair(s.line, s.column); });
    if (after == starts_.begin()) return message;
    const Field& cell = *std::prev(after)->cell;
    return placeText(file, sheet, cell.line, cell.column) + std::string(r.ptr, end);
  }

 private:
  struct Start {
    int line, column;
    const Field* cell;
  };

  /// Appends a byte, counting lines and columns as the table reader does:
  /// a CR, or an LF not after a CR, ends a line; a column is a character of
  /// UTF-8 text.
  void put(char c) {
    text_ += c;
    if (c == '\r' || (c == '\n' && !afterReturn_)) {
      ++line_;
      column_ = 1;
    } else if (c != '\n' && (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++column_;
    }
    afterReturn_ = c == '\r';
  }

  std::string text_;
  std::vector<Start> starts_;
  int line_ = 1, column_ = 1;
  bool afterReturn_ = false;
};

}  // namespace

TableOutcome readSheetTable(const Sheet& sheet, const TableSettings& settings) {
  const SheetText text(sheet, settings.decimalComma);
  TableOutcome table = readTable(text.text(), settings);
  if (!table.data) {
    table.error = text.placed(table.error, settings.file, sheet.name);
    return table;
  }
  for (std::string& warning : table.data->warnings) warning = text.placed(warning, settings.file, sheet.name);
  return table;
}

}  // namespace nestanova::summary
