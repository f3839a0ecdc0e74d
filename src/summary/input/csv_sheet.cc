#include "summary/input/csv_sheet.h"

#include <csv.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "summary/common/data_message.h"
#include "summary/input/input_limits.h"

namespace nestanova::summary {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool isBlankField(const Field& f) { return trimBlanks(f.text).empty(); }

int onlySpace(unsigned char c) { return c == ' ' ? 1 : 0; }

/// Splits the bytes into rows with libcsv, which does the RFC 4180 quoting
/// (strict: a quote inside an unquoted field, text after a closing quote
/// and an unclosed quote are errors). The bytes are fed one at a time so
/// that every field's position is known: libcsv hands a field over at the
/// byte that ends it, and the field began at the first byte after the one
/// that ended the field before, blanks passed over.
class Splitter {
 public:
  Splitter(std::string_view file, char delimiter, int firstLine) : file_(file), line_(firstLine) {
    csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL);
    csv_set_delim(&parser_, static_cast<unsigned char>(delimiter));
    // Blanks around an unquoted field are not part of it; in a
    // tab-separated file only spaces are.
    if (delimiter == '\t') csv_set_space_func(&parser_, onlySpace);
    tabs_ = delimiter == '\t';
  }
  ~Splitter() { csv_free(&parser_); }
  Splitter(const Splitter&) = delete;
  Splitter& operator=(const Splitter&) = delete;

  /// The rows of `bytes`, rows of blank fields left out; or the message.
  std::optional<std::string> split(std::string_view bytes, std::vector<Row>& rows) {
    rows_ = &rows;
    for (const char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      const bool lineEnd = c == '\r' || c == '\n';
      if (!started_ && !lineEnd && c != ' ' && !(c == '\t' && !tabs_)) {
        started_ = true;
        startLine_ = line_, startColumn_ = column_;
        quoted_ = c == '"';
      }
      // libcsv holds a field whole until it ends: a longer one stops the reading.
      if (started_ && ++fieldBytes_ > MaxFieldBytes)
        return positioned(file_, startLine_, startColumn_,
                          "a field longer than " + std::to_string(MaxFieldBytes) + " bytes begins here");
      if (csv_parse(&parser_, &c, 1, onField, onRow, this) != 1) {
        const std::string what = quoted_ ? "text after the closing quote of a quoted field"
                                         : "a quote inside a field that does not begin with one";
        return positioned(file_, line_, column_,
                          what + "; a field that holds quotes is quoted as a whole, its quotes doubled");
      }
      if (c == '\r') {
        ++line_, column_ = 1;
      } else if (c == '\n') {
        if (!afterReturn_) ++line_, column_ = 1;
      } else if ((byte & 0xC0) != 0x80) {
        ++column_;
      }
      afterReturn_ = c == '\r';
    }
    if (csv_fini(&parser_, onField, onRow, this) != 0)
      return positioned(file_, startLine_, startColumn_, "the quoted field that begins here is never closed");
    return std::nullopt;
  }

 private:
  static void onField(void* text, size_t length, void* self) {
    auto& s = *static_cast<Splitter*>(self);
    Field field;
    field.text.assign(static_cast<const char*>(text), length);
    // An empty field is where the byte that ended it is.
    field.line = s.started_ ? s.startLine_ : s.line_;
    field.column = s.started_ ? s.startColumn_ : s.column_;
    s.row_.fields.push_back(std::move(field));
    s.started_ = s.quoted_ = false;
    s.fieldBytes_ = 0;
  }
  static void onRow(int, void* self) {
    auto& s = *static_cast<Splitter*>(self);
    if (!std::all_of(s.row_.fields.begin(), s.row_.fields.end(), isBlankField)) {
      s.row_.line = s.row_.fields.front().line;
      s.rows_->push_back(std::move(s.row_));
    }
    s.row_ = Row{};
    s.started_ = s.quoted_ = false;
    s.fieldBytes_ = 0;
  }

  std::string_view file_;
  csv_parser parser_{};
  bool tabs_ = false;
  std::vector<Row>* rows_ = nullptr;
  Row row_;
  int line_ = 1, column_ = 1;
  bool afterReturn_ = false;
  bool started_ = false, quoted_ = false;
  int startLine_ = 1, startColumn_ = 1;
  size_t fieldBytes_ = 0;  ///< of the field begun, so far
};

/// The delimiter of a comma-separated file: ';' when the first line that
/// is not blank holds more semicolons than commas outside quotes.
char delimiterOf(std::string_view bytes) {
  size_t commas = 0, semicolons = 0;
  bool quoted = false, seen = false;
  for (const char c : bytes) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if ((c == '\r' || c == '\n') && seen) break;
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') seen = true;
    commas += c == ',';
    semicolons += c == ';';
  }
  return semicolons > commas ? ';' : ',';
}

/// The delimiter that a first line "sep=X" names, and the bytes after that
/// line; nothing when the first line is not one.
std::optional<char> separatorLine(std::string_view& bytes) {
  if (bytes.size() < 5) return std::nullopt;
  const std::string_view head = bytes.substr(0, 4);
  if (head != "sep=" && head != "SEP=" && head != "Sep=") return std::nullopt;
  const char delimiter = bytes[4];
  if (delimiter == '\r' || delimiter == '\n' || delimiter == '"') return std::nullopt;
  std::string_view rest = bytes.substr(5);
  if (!rest.empty() && rest.front() != '\r' && rest.front() != '\n') return std::nullopt;
  if (rest.starts_with("\r\n")) rest.remove_prefix(2);
  else if (!rest.empty()) rest.remove_prefix(1);
  bytes = rest;
  return delimiter;
}

}  // namespace

CsvSheet splitCsv(std::string_view bytes, std::string_view file, bool tabs) {
  if (bytes.starts_with(ByteOrderMark)) bytes.remove_prefix(ByteOrderMark.size());
  CsvSheet out;
  int firstLine = 1;
  if (const auto named = separatorLine(bytes)) {
    out.delimiter = *named;
    firstLine = 2;
  } else {
    out.delimiter = tabs ? '\t' : delimiterOf(bytes);
  }
  Splitter splitter(file, out.delimiter, firstLine);
  out.error = splitter.split(bytes, out.sheet.rows);
  return out;
}

}  // namespace nestanova::summary
