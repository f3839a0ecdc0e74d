#include "summary/input/workbook_reader.h"

#include <libxml/xmlreader.h>
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "summary/common/data_message.h"

namespace nestanova::summary {
namespace {

/// The largest sheet of either format: rows and columns of a cell that is
/// not blank.
constexpr int64_t MaxRows = int64_t{1} << 20;
constexpr int64_t MaxColumns = int64_t{1} << 14;

constexpr std::string_view CompoundFileHead = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

/// The namespaces of the attributes that the two formats share local names in.
constexpr std::string_view OdsOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view OdsTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view OdsText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view OdsCalcExtension = "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";

bool isBlank(const Field& f) { return !f.number && trimBlanks(f.text).empty(); }

/// A number as a workbook stores one: sign, digits with at most one point,
/// an exponent after E or e.
///   "3457" "-0.5" ".5" "1.5E-3" "1E+19" -> yes     "1,5" "1e" "NaN" "" "0x10" -> no
bool isStoredNumber(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t first = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == first) return false;
  }
  return i == text.size();
}

/// A whole number from 0 to `largest`, as the parts write indices, counts and rows.
std::optional<int64_t> wholeNumber(std::string_view text, int64_t largest) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n > largest) return std::nullopt;
  return n;
}

/// The same, from 1.
std::optional<int64_t> positiveNumber(std::string_view text, int64_t largest) {
  const auto n = wholeNumber(text, largest);
  if (!n || *n < 1) return std::nullopt;
  return n;
}

/// "B3" -> column 2, row 3; nothing for anything that is not a cell's name.
std::optional<std::pair<int64_t, int64_t>> cellReference(std::string_view ref) {
  size_t i = 0;
  int64_t column = 0;
  while (i < ref.size() && i < 4 && ref[i] >= 'A' && ref[i] <= 'Z') column = column * 26 + (ref[i++] - 'A' + 1);
  if (i == 0 || column > MaxColumns) return std::nullopt;
  const auto row = positiveNumber(ref.substr(i), MaxRows);
  if (!row) return std::nullopt;
  return std::make_pair(column, *row);
}

/// The zip archive of a workbook, opened by libzip from the bytes in memory.
class Archive {
 public:
  Archive() = default;
  ~Archive() {
    if (zip_ != nullptr) zip_discard(zip_);
  }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  /// Nothing when open, else libzip's reason.
  std::optional<std::string> open(std::string_view bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source != nullptr) {
      zip_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
      if (zip_ == nullptr) zip_source_free(source);
    }
    std::optional<std::string> reason;
    const bool memoryShort = zip_ == nullptr && zip_error_code_zip(&error) == ZIP_ER_MEMORY;
    if (zip_ == nullptr) reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    if (memoryShort) throw std::bad_alloc();
    return reason;
  }

  /// The index of the member `name`, in any case.
  std::optional<zip_uint64_t> find(const std::string& name) const {
    const zip_int64_t index = zip_name_locate(zip_, name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) return std::nullopt;
    return static_cast<zip_uint64_t>(index);
  }

  zip_t* zip() const { return zip_; }

 private:
  zip_t* zip_ = nullptr;
};

/// One XML part of the archive, decompressed as libxml2's reader asks for
/// its bytes, up to the size limit.
class XmlPart {
 public:
  XmlPart(const Archive& archive, std::string name, uint64_t limit)
      : archive_(archive), name_(std::move(name)), limit_(limit) {}
  ~XmlPart() {
    if (reader_ != nullptr) xmlFreeTextReader(reader_);
    if (file_ != nullptr) zip_fclose(file_);
  }
  XmlPart(const XmlPart&) = delete;
  XmlPart& operator=(const XmlPart&) = delete;

  const std::string& name() const { return name_; }

  /// Opens the part; false, with `error()`, when it is not there or cannot
  /// be decompressed.
  bool open() {
    const auto index = archive_.find(name_);
    if (!index) {
      error_ = "has no part " + printable(name_);
      return false;
    }
    file_ = zip_fopen_index(archive_.zip(), *index, 0);
    if (file_ == nullptr) {
      zip_error_t* e = zip_get_error(archive_.zip());
      const int code = zip_error_code_zip(e);
      if (code == ZIP_ER_MEMORY) throw std::bad_alloc();
      error_ = code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP
                   ? "is encrypted; save it without a password"
                   : "cannot be read: the part " + printable(name_) + ": " + zip_error_strerror(e);
      return false;
    }
    [[maybe_unused]] static const bool parserReady = (xmlInitParser(), true);  // once, whatever the threads
    // No network, no entity substituted, no external document: a part is
    // read as it stands. Errors come to onError, never to the standard error.
    reader_ = xmlReaderForIO(readBytes, nullptr, this, nullptr, nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (reader_ == nullptr) {
      if (memoryShort_ || zipError_.empty()) throw std::bad_alloc();  // no memory for the reader itself
      error_ = "is damaged: the part " + printable(name_) + " cannot be decompressed: " + zipError_;
      return false;
    }
    xmlTextReaderSetStructuredErrorHandler(reader_, onError, this);
    return true;
  }

  /// The next node; false at the end of the part, or at an error (then
  /// `error()` is not empty).
  bool read() {
    const int r = xmlTextReaderRead(reader_);
    // libxml2 and libzip report a shortage of memory as an error of their
    // own: it is the shortage, not a damaged workbook.
    if (memoryShort_) throw std::bad_alloc();
    type_ = r == 1 ? xmlTextReaderNodeType(reader_) : -1;
    if (type_ == XML_READER_TYPE_DOCUMENT_TYPE) {
      error_ = "has a part with a document type, which no workbook has: " + printable(name_);
      return false;
    }
    if (r == 1) return true;
    if (r < 0 && error_.empty()) {
      if (tooLarge_)
        error_ = "has a part larger than " + byteSizeText(limit_) + " uncompressed, the input limit: " + printable(name_);
      else if (!zipError_.empty())
        error_ = "is damaged: the part " + printable(name_) + " cannot be decompressed: " + zipError_;
      else
        error_ = "is damaged: the part " + printable(name_) + " is not well-formed XML" + xmlError_;
    }
    return false;
  }

  int type() const { return type_; }
  bool isStart(std::string_view local) const { return type() == XML_READER_TYPE_ELEMENT && localName() == local; }
  bool isEnd(int depth) const { return type() == XML_READER_TYPE_END_ELEMENT && this->depth() == depth; }
  bool isEmpty() const { return xmlTextReaderIsEmptyElement(reader_) == 1; }
  bool isText() const {
    const int t = type();
    return t == XML_READER_TYPE_TEXT || t == XML_READER_TYPE_CDATA || t == XML_READER_TYPE_WHITESPACE ||
           t == XML_READER_TYPE_SIGNIFICANT_WHITESPACE;
  }
  int depth() const { return xmlTextReaderDepth(reader_); }
  std::string_view localName() const { return text(xmlTextReaderConstLocalName(reader_)); }
  std::string_view value() const { return text(xmlTextReaderConstValue(reader_)); }
  std::string_view namespaceUri() const { return text(xmlTextReaderConstNamespaceUri(reader_)); }

  /// The attribute `local` of the current element in namespace `ns`
  /// (empty: no namespace; nullptr: any).
  std::optional<std::string> attribute(std::string_view local, const std::string_view* ns) {
    std::optional<std::string> found;
    for (int more = xmlTextReaderMoveToFirstAttribute(reader_); more == 1 && !found;
         more = xmlTextReaderMoveToNextAttribute(reader_)) {
      if (localName() == local && (ns == nullptr || namespaceUri() == *ns)) found = std::string(value());
    }
    xmlTextReaderMoveToElement(reader_);
    return found;
  }
  std::optional<std::string> attribute(std::string_view local) {
    static constexpr std::string_view None;
    return attribute(local, &None);
  }
  std::optional<std::string> attribute(std::string_view local, std::string_view ns) { return attribute(local, &ns); }

  /// Past the end of the element that is the current node; false at an error.
  bool skipElement() {
    if (isEmpty()) return true;
    const int d = depth();
    while (read())
      if (isEnd(d)) return true;
    return atError("ends inside an element");
  }

  /// The text of every text node inside the current element, up to `cap`
  /// bytes and one more (so that a text too long shows); false at an error.
  bool textContent(std::string& out, size_t cap) {
    if (isEmpty()) return true;
    const int d = depth();
    while (read()) {
      if (isEnd(d)) return true;
      if (isText()) append(out, value(), cap);
    }
    return atError("ends inside an element");
  }

  /// `error()` after a read that ended the part too early: why.
  bool atError(std::string_view what) {
    if (error_.empty()) error_ = "is damaged: the part " + printable(name_) + " " + std::string(what);
    return false;
  }

  const std::string& error() const { return error_; }

  static void append(std::string& out, std::string_view more, size_t cap) {
    out.append(more.substr(0, std::min(more.size(), cap + 1 - std::min(out.size(), cap + 1))));
  }

 private:
  static std::string_view text(const xmlChar* s) {
    return s == nullptr ? std::string_view{} : std::string_view(reinterpret_cast<const char*>(s));
  }
  static int readBytes(void* self, char* buffer, int length) {
    auto& part = *static_cast<XmlPart*>(self);
    const zip_int64_t n = zip_fread(part.file_, buffer, static_cast<zip_uint64_t>(length));
    if (n < 0) {
      part.zipError_ = zip_file_strerror(part.file_);
      part.memoryShort_ = zip_error_code_zip(zip_file_get_error(part.file_)) == ZIP_ER_MEMORY;
      return -1;
    }
    part.read_ += static_cast<uint64_t>(n);
    if (part.read_ > part.limit_) {
      part.tooLarge_ = true;
      return -1;
    }
    return static_cast<int>(n);
  }
  static void onError(void* self, xmlErrorPtr error) {
    auto& part = *static_cast<XmlPart*>(self);
    if (error != nullptr && error->code == XML_ERR_NO_MEMORY) part.memoryShort_ = true;
    if (part.xmlError_.empty() && error != nullptr && error->level >= XML_ERR_ERROR)
      part.xmlError_ = " (line " + std::to_string(error->line) + ")";
  }

  const Archive& archive_;
  std::string name_;
  uint64_t limit_;
  zip_file_t* file_ = nullptr;
  xmlTextReaderPtr reader_ = nullptr;
  uint64_t read_ = 0;
  int type_ = -1;  ///< the current node's type, asked once per node
  bool tooLarge_ = false, memoryShort_ = false;
  std::string error_, xmlError_, zipError_;
};

/// The rows of one sheet as they are read, cells that are not blank only,
/// made dense when the sheet is done.
class SheetBuilder {
 public:
  SheetBuilder(std::string name, const InputLimits& limits) : limits_(limits) { sheet_.name = std::move(name); }

  /// Starts row `line`; false when it does not come after the last row.
  bool beginRow(int64_t line) {
    if (line <= lastLine_) return false;
    lastLine_ = line;
    row_ = Row{};
    row_.line = static_cast<int>(line);
    return true;
  }
  /// The cell of the current row at `column`, after the row's last cell;
  /// false when the sheet would hold more cells than the limit.
  bool add(Field field, int64_t column) {
    if (isBlank(field)) return true;
    if (++cells_ > limits_.maxSheetCells) return false;
    field.line = row_.line;
    field.column = static_cast<int>(column);
    firstColumn_ = std::min(firstColumn_, field.column);
    row_.fields.push_back(std::move(field));
    return true;
  }
  void endRow() {
    if (!row_.fields.empty()) sheet_.rows.push_back(std::move(row_));
    row_ = Row{};
  }
  int lastLine() const { return static_cast<int>(lastLine_); }
  size_t cellsOf(const Row& row) const { return static_cast<size_t>(row.fields.back().column - firstColumn_ + 1); }

  /// The sheet with every row dense from the first used column to its last
  /// cell; nothing when that makes more cells than the limit.
  std::optional<Sheet> finish() {
    size_t dense = 0;
    for (const Row& row : sheet_.rows) {
      dense += cellsOf(row);
      if (dense > limits_.maxSheetCells) return std::nullopt;
    }
    for (Row& row : sheet_.rows) {
      std::vector<Field> fields(cellsOf(row));
      for (size_t c = 0; c < fields.size(); ++c) {
        fields[c].line = row.line;
        fields[c].column = firstColumn_ + static_cast<int>(c);
      }
      for (Field& f : row.fields) fields[static_cast<size_t>(f.column - firstColumn_)] = std::move(f);
      row.fields = std::move(fields);
    }
    return std::move(sheet_);
  }

 private:
  const InputLimits& limits_;
  Sheet sheet_;
  Row row_;
  int64_t lastLine_ = 0;
  size_t cells_ = 0;
  int firstColumn_ = std::numeric_limits<int>::max();
};

/// The reading of one workbook: its format's parts, then the sheet. Every
/// failure leaves its message in `error`, introduced by the file's name.
class WorkbookReader {
 public:
  WorkbookReader(std::string_view file, std::string_view sheetName, const InputLimits& limits)
      : file_(file), wanted_(sheetName), limits_(limits) {}

  std::string error;

  bool fail(std::string_view what) {
    error = file_ + ": " + std::string(what);
    return false;
  }
  /// A message about the workbook itself: "the workbook <what>".
  bool failWorkbook(std::string_view what) { return fail("the workbook " + std::string(what)); }
  bool failPart(const XmlPart& part) { return failWorkbook(part.error()); }
  bool failAt(int64_t line, int64_t column, std::string_view what) {
    error = placeText(file_, sheetName_, static_cast<int>(line), static_cast<int>(column)) + ": " + std::string(what);
    return false;
  }

  /// The sheet asked for is not among `names`.
  bool noSuchSheet(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "'" : ", '") + printable(n) + "'";
    if (wanted_.empty()) return failWorkbook("has no sheet");
    return failWorkbook("has no sheet '" + printable(wanted_) + "'; its sheets are " + list);
  }

  std::optional<Sheet> finish(SheetBuilder& builder) {
    auto sheet = builder.finish();
    if (!sheet) fail(tooManyCells());
    return sheet;
  }
  std::string tooManyCells() const {
    return printable(sheetName_) + ": the sheet holds more than " + std::to_string(limits_.maxSheetCells) +
           " cells, blank ones within a row included";
  }

  /// A formula whose value the workbook does not hold: a program wrote it
  /// without working it out.
  bool formulaWithoutValue(int64_t line, int64_t column) {
    return failAt(line, column,
                  "the cell holds a formula without its value; open the workbook in a spreadsheet and save it, "
                  "which stores the values");
  }

  // ---- .xlsx ----

  struct SheetEntry {
    std::string name, relation;
    bool hidden = false;
  };
  struct Relation {
    std::string type, target;
  };

  /// The sheets of xl/workbook.xml in order.
  bool xlsxSheets(const Archive& archive, std::vector<SheetEntry>& sheets) {
    XmlPart part(archive, "xl/workbook.xml", limits_.maxBytes);
    if (!part.open()) return failPart(part);
    while (part.read()) {
      if (!part.isStart("sheet")) continue;
      SheetEntry entry;
      entry.name = part.attribute("name").value_or("");
      entry.relation = part.attribute("id", nullptr).value_or("");
      const std::string state = part.attribute("state").value_or("visible");
      entry.hidden = state == "hidden" || state == "veryHidden";
      sheets.push_back(std::move(entry));
    }
    return part.error().empty() || failPart(part);
  }

  /// The relations of a part from its .rels part, by id.
  bool relations(const Archive& archive, const std::string& relsName, std::map<std::string, Relation>& out) {
    if (!archive.find(relsName)) return true;  // no relations
    XmlPart part(archive, relsName, limits_.maxBytes);
    if (!part.open()) return failPart(part);
    while (part.read()) {
      if (!part.isStart("Relationship")) continue;
      const std::string id = part.attribute("Id").value_or("");
      out[id] = Relation{part.attribute("Type").value_or(""), part.attribute("Target").value_or("")};
    }
    return part.error().empty() || failPart(part);
  }

  /// A relation's target as the name of a member: relative to xl/, or from
  /// the archive's root when it begins with a slash; ".." and "." resolved.
  static std::string memberName(std::string_view target) {
    std::vector<std::string> parts;
    std::string_view path = target;
    if (path.starts_with('/')) {
      path.remove_prefix(1);
    } else {
      parts.push_back("xl");
    }
    while (!path.empty()) {
      const size_t slash = std::min(path.find('/'), path.size());
      const std::string_view piece = path.substr(0, slash);
      if (piece == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!piece.empty() && piece != ".") {
        parts.emplace_back(piece);
      }
      path.remove_prefix(std::min(slash + 1, path.size()));
    }
    std::string name;
    for (const std::string& p : parts) name += (name.empty() ? "" : "/") + p;
    return name;
  }

  static bool relationIs(const Relation& r, std::string_view kind) { return r.type.ends_with("/" + std::string(kind)); }

  /// Every string of the shared strings part, each cut one byte past the
  /// longest field (a cell that uses a longer one is refused).
  bool sharedStrings(const Archive& archive, const std::string& name, std::vector<std::string>& out) {
    XmlPart part(archive, name, limits_.maxBytes);
    if (!part.open()) return failPart(part);
    while (part.read()) {
      if (!part.isStart("si")) continue;
      out.emplace_back();
      if (!richText(part, out.back())) return failPart(part);
    }
    return part.error().empty() || failPart(part);
  }

  /// The text of a string item (<si>, <is>): the text of its <t> elements,
  /// its runs' included, its phonetic readings (<rPh>) left out.
  bool richText(XmlPart& part, std::string& out) {
    if (part.isEmpty()) return true;
    const int d = part.depth();
    while (part.read()) {
      if (part.isEnd(d)) return true;
      if (part.isStart("rPh")) {
        if (!part.skipElement()) return false;
      } else if (part.isStart("t")) {
        if (!part.textContent(out, limits_.maxFieldBytes)) return false;
      }
    }
    return part.atError("ends inside a string");
  }

  /// The cell that is the current node of the sheet's part, in `field`.
  bool xlsxCell(XmlPart& part, const std::vector<std::string>& strings, int64_t line, int64_t column,
                Field& field) {
    const std::string type = part.attribute("t").value_or("n");
    std::string stored, inlineText;
    bool hasInline = false, hasFormula = false;
    if (!part.isEmpty()) {
      const int d = part.depth();
      bool ended = false;
      while (!ended && part.read()) {
        if (part.isEnd(d)) {
          ended = true;
        } else if (part.isStart("v")) {
          if (!part.textContent(stored, limits_.maxFieldBytes)) return failPart(part);
        } else if (part.isStart("is")) {
          hasInline = true;
          if (!richText(part, inlineText)) return failPart(part);
        } else if (part.isStart("f")) {
          hasFormula = true;
        }
      }
      if (!ended) return part.atError("ends inside a cell"), failPart(part);
    }
    if (hasFormula && stored.empty() && !hasInline) return formulaWithoutValue(line, column);
    if (type == "n") {
      if (stored.empty()) return true;  // a cell with a format but no value
      if (!isStoredNumber(stored))
        return failAt(line, column, "the stored number '" + printable(stored) +
                                        "' is not a number (is the workbook damaged?)");
      field.text = std::move(stored);
      field.number = true;
    } else if (type == "s") {
      const auto index = wholeNumber(stored, static_cast<int64_t>(strings.size()) - 1);
      if (!index)
        return failAt(line, column, "the cell names shared string '" + printable(stored) + "', but the workbook has " +
                                        std::to_string(strings.size()) + " (is it damaged?)");
      field.text = strings[static_cast<size_t>(*index)];
    } else if (type == "inlineStr") {
      field.text = hasInline ? std::move(inlineText) : std::move(stored);
    } else if (type == "b") {
      field.text = stored == "1" ? "TRUE" : stored == "0" ? "FALSE" : stored;
    } else if (type == "str" || type == "e" || type == "d") {
      field.text = std::move(stored);  // a formula's text, an error such as #N/A, a date as text
    } else {
      return failAt(line, column, "the cell has the type '" + printable(type) + "', which no workbook has");
    }
    if (field.text.size() > limits_.maxFieldBytes)
      return failAt(line, column, "the cell holds more than " + byteSizeText(limits_.maxFieldBytes) + " of text");
    return true;
  }

  /// The cells of the sheet's part.
  std::optional<Sheet> xlsxSheetData(const Archive& archive, const std::string& name,
                                     const std::vector<std::string>& strings) {
    XmlPart part(archive, name, limits_.maxBytes);
    if (!part.open()) return failPart(part), std::nullopt;
    SheetBuilder builder(sheetName_, limits_);
    bool inRow = false;
    int64_t column = 0;
    while (part.read()) {
      if (part.isStart("row")) {
        const auto r = part.attribute("r");
        const auto line = r ? positiveNumber(*r, MaxRows) : std::optional<int64_t>(builder.lastLine() + 1);
        if (!line) return fail("the workbook is damaged: a row numbered '" + printable(r.value_or("")) + "'"), std::nullopt;
        if (!builder.beginRow(*line))
          return failAt(*line, 1, "the row comes after row " + std::to_string(builder.lastLine()) +
                                      " (is the workbook damaged?)"),
                 std::nullopt;
        inRow = !part.isEmpty();
        column = 0;
        if (!inRow) builder.endRow();
      } else if (inRow && part.type() == XML_READER_TYPE_END_ELEMENT && part.localName() == "row") {
        builder.endRow();
        inRow = false;
      } else if (inRow && part.isStart("c")) {
        const auto r = part.attribute("r");
        const int64_t line = builder.lastLine();
        if (r) {
          const auto ref = cellReference(*r);
          if (!ref || ref->second != line || ref->first <= column)
            return failAt(line, column + 1, "the cell is named '" + printable(*r) + "' (is the workbook damaged?)"),
                   std::nullopt;
          column = ref->first;
        } else if (++column > MaxColumns) {
          return failAt(line, MaxColumns, "the row has more than " + std::to_string(MaxColumns) + " columns"),
                 std::nullopt;
        }
        Field field;
        if (!xlsxCell(part, strings, line, column, field)) return std::nullopt;
        if (!builder.add(std::move(field), column)) return fail(tooManyCells()), std::nullopt;
      }
    }
    if (!part.error().empty()) return failPart(part), std::nullopt;
    return finish(builder);
  }

  std::optional<Sheet> readXlsx(const Archive& archive) {
    std::vector<SheetEntry> sheets;
    std::map<std::string, Relation> relationsById;
    if (!xlsxSheets(archive, sheets) || !relations(archive, "xl/_rels/workbook.xml.rels", relationsById))
      return std::nullopt;
    std::vector<std::string> names;
    const SheetEntry* chosen = nullptr;
    for (const SheetEntry& s : sheets) {
      const auto r = relationsById.find(s.relation);
      const bool cells = r != relationsById.end() && relationIs(r->second, "worksheet");
      if (cells) names.push_back(s.name);
      if (wanted_.empty() ? cells && !s.hidden && !chosen : s.name == wanted_) {
        if (!cells) return failWorkbook("has a sheet '" + printable(s.name) + "', but it holds a chart, not cells"), std::nullopt;
        chosen = &s;
      }
    }
    if (chosen == nullptr && wanted_.empty() && !names.empty()) {
      // Every sheet of cells is hidden: the first of them.
      for (const SheetEntry& s : sheets)
        if (s.name == names.front()) chosen = &s;
    }
    if (chosen == nullptr) return noSuchSheet(names), std::nullopt;
    sheetName_ = chosen->name;
    std::vector<std::string> strings;
    for (const auto& [id, relation] : relationsById)
      if (relationIs(relation, "sharedStrings") && !sharedStrings(archive, memberName(relation.target), strings))
        return std::nullopt;
    return xlsxSheetData(archive, memberName(relationsById.at(chosen->relation).target), strings);
  }

  // ---- .ods ----

  /// The text of the current cell's paragraphs, one line each: their text,
  /// spans and links included, <text:s/> as its spaces, <text:tab/> as a tab,
  /// a line break as a line feed; annotations left out.
  bool odsText(XmlPart& part, std::string& out) {
    if (part.isEmpty()) return true;
    const int d = part.depth();
    bool firstParagraph = true;
    while (part.read()) {
      if (part.isEnd(d)) return true;
      if (part.type() != XML_READER_TYPE_ELEMENT) {
        if (part.isText()) XmlPart::append(out, part.value(), limits_.maxFieldBytes);
        continue;
      }
      const std::string_view name = part.localName();
      const bool text = part.namespaceUri() == OdsText;
      if (name == "annotation" || (name == "table" && part.namespaceUri() == OdsTable)) {
        if (!part.skipElement()) return false;
      } else if (text && (name == "p" || name == "h")) {
        if (!firstParagraph) XmlPart::append(out, "\n", limits_.maxFieldBytes);
        firstParagraph = false;
      } else if (text && name == "s") {
        const auto count = positiveNumber(part.attribute("c", OdsText).value_or("1"), static_cast<int64_t>(limits_.maxFieldBytes) + 1);
        XmlPart::append(out, std::string(static_cast<size_t>(count.value_or(1)), ' '), limits_.maxFieldBytes);
      } else if (text && name == "tab") {
        XmlPart::append(out, "\t", limits_.maxFieldBytes);
      } else if (text && name == "line-break") {
        XmlPart::append(out, "\n", limits_.maxFieldBytes);
      }
    }
    return part.atError("ends inside a cell");
  }

  /// The cell that is the current node of content.xml, in `field`.
  bool odsCell(XmlPart& part, int64_t line, int64_t column, Field& field) {
    const std::string type = part.attribute("value-type", OdsOffice).value_or("");
    const std::string extension = part.attribute("value-type", OdsCalcExtension).value_or("");
    const auto value = part.attribute("value", OdsOffice);
    const auto boolean = part.attribute("boolean-value", OdsOffice);
    const auto date = part.attribute("date-value", OdsOffice);
    const auto time = part.attribute("time-value", OdsOffice);
    const auto string = part.attribute("string-value", OdsOffice);
    const bool formula = part.attribute("formula", OdsTable).has_value();
    std::string text;
    if (!odsText(part, text)) return failPart(part);
    const bool inRange = line <= MaxRows && column <= MaxColumns;
    if (formula && type.empty() && text.empty() && inRange) return formulaWithoutValue(line, column);
    // An error cell stores a number of no meaning; its text is the error.
    if ((type == "float" || type == "percentage" || type == "currency") && extension != "error") {
      if (!inRange) return true;  // checked by the caller
      if (!value || !isStoredNumber(*value))
        return failAt(line, column, "the stored number '" + printable(value.value_or("")) +
                                        "' is not a number (is the workbook damaged?)");
      field.text = *value;
      field.number = true;
    } else if (type == "boolean") {
      field.text = boolean == "true" ? "TRUE" : boolean == "false" ? "FALSE" : boolean.value_or("");
    } else if (type == "date") {
      field.text = date.value_or(text);
    } else if (type == "time") {
      field.text = time.value_or(text);
    } else if (type == "string" && string) {
      field.text = *string;
    } else {
      field.text = std::move(text);
    }
    if (field.text.size() > limits_.maxFieldBytes && inRange)
      return failAt(line, column, "the cell holds more than " + byteSizeText(limits_.maxFieldBytes) + " of text");
    return true;
  }

  /// The rows of the table that is the current node of content.xml.
  std::optional<Sheet> odsTable(XmlPart& part) {
    SheetBuilder builder(sheetName_, limits_);
    if (part.isEmpty()) return finish(builder);
    const int d = part.depth();
    int64_t line = 0;  // the rows before the current one, repeated ones counted
    while (part.read()) {
      if (part.isEnd(d)) return finish(builder);
      if (!part.isStart("table-row") || part.namespaceUri() != OdsTable) continue;
      const int64_t repeat =
          positiveNumber(part.attribute("number-rows-repeated", OdsTable).value_or("1"), int64_t{1} << 40).value_or(1);
      std::vector<std::pair<Field, int64_t>> cells;  // the row's cells that are not blank, with their columns
      int64_t column = 0;
      if (!part.isEmpty()) {
        const int rowDepth = part.depth();
        bool ended = false;
        while (!ended && part.read()) {
          if (part.isEnd(rowDepth)) {
            ended = true;
          } else if (part.type() == XML_READER_TYPE_ELEMENT && part.namespaceUri() == OdsTable &&
                     (part.localName() == "table-cell" || part.localName() == "covered-table-cell")) {
            const int64_t across =
                positiveNumber(part.attribute("number-columns-repeated", OdsTable).value_or("1"), int64_t{1} << 40)
                    .value_or(1);
            Field field;
            if (!odsCell(part, line + 1, column + 1, field)) return std::nullopt;
            if (!isBlank(field)) {
              if (line + repeat > MaxRows || column + across > MaxColumns)
                return failAt(std::min(line + 1, MaxRows), std::min(column + 1, MaxColumns),
                              "the sheet has a cell beyond row " + std::to_string(MaxRows) + " or column " +
                                  columnLetters(MaxColumns)),
                       std::nullopt;
              if (static_cast<uint64_t>(across) * static_cast<uint64_t>(repeat) > limits_.maxSheetCells)
                return fail(tooManyCells()), std::nullopt;
              for (int64_t c = 1; c <= across; ++c) cells.emplace_back(field, column + c);
            }
            column += across;
          }
        }
        if (!ended) return part.atError("ends inside a row"), failPart(part), std::nullopt;
      }
      if (!cells.empty()) {
        for (int64_t r = 1; r <= repeat; ++r) {
          builder.beginRow(line + r);
          for (const auto& [field, c] : cells)
            if (!builder.add(field, c)) return fail(tooManyCells()), std::nullopt;
          builder.endRow();
        }
      }
      line += repeat;
    }
    return failPart(part), std::nullopt;
  }

  std::optional<Sheet> readOds(const Archive& archive) {
    XmlPart part(archive, "content.xml", limits_.maxBytes);
    if (!part.open()) return failPart(part), std::nullopt;
    std::vector<std::string> names;
    while (part.read()) {
      if (!part.isStart("table") || part.namespaceUri() != OdsTable) continue;
      std::string name = part.attribute("name", OdsTable).value_or("");
      if (wanted_.empty() || name == wanted_) {
        sheetName_ = std::move(name);
        return odsTable(part);
      }
      names.push_back(std::move(name));
      if (!part.skipElement()) return failPart(part), std::nullopt;
    }
    if (!part.error().empty()) return failPart(part), std::nullopt;
    return noSuchSheet(names), std::nullopt;
  }

  WorkbookOutcome read(std::string_view bytes) {
    WorkbookOutcome outcome;
    if (bytes.starts_with(CompoundFileHead)) {
      fail("a workbook of the older .xls kind, or one saved with a password: save it as .xlsx without a password, "
           "or as CSV UTF-8");
      outcome.error = std::move(error);
      return outcome;
    }
    Archive archive;
    if (const auto reason = archive.open(bytes)) {
      failWorkbook("cannot be read as a zip archive: " + *reason + " (is it damaged?)");
    } else if (archive.find("xl/workbook.xml")) {
      outcome.format = "xlsx";
      outcome.sheet = readXlsx(archive);
    } else if (archive.find("content.xml")) {
      outcome.format = "ods";
      outcome.sheet = readOds(archive);
    } else {
      fail("a zip archive, but not a workbook: it holds neither xl/workbook.xml (.xlsx) nor content.xml (.ods)");
    }
    if (!outcome.sheet) outcome.error = std::move(error);
    return outcome;
  }

 private:
  std::string file_;
  std::string wanted_;
  const InputLimits& limits_;
  std::string sheetName_;
};

}  // namespace

bool isWorkbookHead(std::string_view head) {
  // A zip archive begins with a member's local header; one without members
  // is its end record alone.
  return head.starts_with("PK\x03\x04") || head.starts_with("PK\x05\x06") || head.starts_with(CompoundFileHead);
}

WorkbookOutcome readWorkbook(std::string_view bytes, std::string_view file, std::string_view sheetName,
                             const InputLimits& limits) {
  return WorkbookReader(file, sheetName, limits).read(bytes);
}

}  // namespace nestanova::summary
