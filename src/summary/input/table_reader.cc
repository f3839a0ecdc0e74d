#include "summary/input/table_reader.h"

#include <csv.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <unordered_map>
#include <utility>

#include "summary/common/data_message.h"
#include "base/failure.h"
#include "summary/common/whole_number.h"
#include "textio/free_form_reader.h"

namespace nestanova::summary {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

/// The most cells (sites × samples × analyses, over all elements) that a
/// table may name: 64 MB of cells. A header with a mistyped index such as
/// S1A2000 names thousands of cells per site, nearly all of them missing.
constexpr size_t MaxCells = size_t{1} << 23;

/// One field as the file has it, and where it begins (1-based, columns in
/// characters of UTF-8 text).
struct Field {
  std::string text;
  int line = 0, column = 0;
};

struct Row {
  std::vector<Field> fields;
  int line = 0;
};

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
  Splitter(std::string_view file, char delimiter) : file_(file) {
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
  }
  static void onRow(int, void* self) {
    auto& s = *static_cast<Splitter*>(self);
    if (!std::all_of(s.row_.fields.begin(), s.row_.fields.end(), isBlankField)) {
      s.row_.line = s.row_.fields.front().line;
      s.rows_->push_back(std::move(s.row_));
    }
    s.row_ = Row{};
    s.started_ = s.quoted_ = false;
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

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

/// "Cu.S2A1" -> {"Cu", 2, 1}; "s1a2" -> {"", 1, 2}; anything else nothing.
struct CellColumn {
  std::string element;
  int32_t sample = 0, analysis = 0;
};
std::optional<CellColumn> cellColumn(std::string_view name) {
  const size_t dot = name.rfind('.');
  CellColumn c;
  std::string_view cell = name;
  if (dot != std::string_view::npos) {
    c.element = std::string(trimBlanks(name.substr(0, dot)));
    cell = name.substr(dot + 1);
    if (c.element.empty()) return std::nullopt;
  }
  if (cell.size() < 4 || (cell[0] != 'S' && cell[0] != 's')) return std::nullopt;
  const size_t a = cell.find_first_of("Aa", 1);
  if (a == std::string_view::npos) return std::nullopt;
  const auto sample = countingNumber<int32_t>(cell.substr(1, a - 1));
  const auto analysis = countingNumber<int32_t>(cell.substr(a + 1));
  if (!sample || !analysis) return std::nullopt;
  c.sample = *sample, c.analysis = *analysis;
  return c;
}

/// A cell after its text has been judged.
struct CellValue {
  std::optional<float> value;
  bool belowLimit = false;
};

/// Where a cell is, for its messages: the field, element e, the site's
/// label, and sample and analysis from 0.
struct CellPlace {
  const Field* field;
  size_t element;
  const std::string* site;
  int32_t sample, analysis;
};

/// Builds the data set and says what is wrong with it.
class TableBuilder {
 public:
  explicit TableBuilder(const TableSettings& settings) : settings_(settings) {}

  std::string error;

  std::string at(const Field& field, const std::string& what) const {
    return positioned(settings_.file, field.line, field.column, what);
  }
  bool fail(const Field& field, const std::string& what) {
    error = at(field, what);
    return false;
  }
  bool fail(const CellPlace& place, const std::string& what) {
    return fail(*place.field, "element " + elementLabel(place.element) + ", site " + siteAndCell(place) + ": " + what);
  }
  /// "B, S2A1" of a message; "B S2A1" of a note.
  static std::string siteAndCell(const CellPlace& place, const char* between = ", ") {
    return printable(*place.site) + between + cellName(place.sample, place.analysis);
  }

  /// The value of one cell's text, or false after the message.
  bool judge(const CellPlace& place, CellValue& out) {
    std::string text(trimBlanks(place.field->text));
    if (text.empty()) return true;  // missing
    const std::string quotedText = "'" + printable(text) + "'";
    const std::string up = lower(text);
    const bool noLimit = up == "nd" || up == "n.d." || up == "bdl";
    if (text.front() == '<' || noLimit) {
      out.belowLimit = true;
      if (settings_.belowLimit == BelowLimit::error)
        return fail(place, quotedText + " is below the detection limit; give --below-limit half, limit or drop");
      if (settings_.belowLimit == BelowLimit::drop) return true;
      if (noLimit)
        return fail(place, quotedText + " gives no limit to take; write it as '<LIMIT>' or give --below-limit drop");
      text = std::string(trimBlanks(std::string_view(text).substr(1)));
    }
    if (settings_.decimalComma) {
      if (text.find('.') != std::string::npos)
        return fail(place, quotedText + " is not a number: with --decimal-comma a number has no point");
      std::replace(text.begin(), text.end(), ',', '.');
    }
    const RealConversion real = convertReal(text);
    if (real.outcome == RealConversion::Outcome::outOfRange)
      return fail(place, quotedText + " is beyond the single-precision range");
    if (real.outcome == RealConversion::Outcome::exponentTooLarge)
      return fail(place, quotedText + " has an exponent of 32000 or more");
    if (!real.hasDigits || real.length != static_cast<int>(text.size())) {
      const bool comma = !settings_.decimalComma && text.find(',') != std::string::npos;
      return fail(place, quotedText + " is not a number" + (comma ? "; for decimal commas give --decimal-comma" : ""));
    }
    float value = real.value;
    if (out.belowLimit && settings_.belowLimit == BelowLimit::half) {
      value = std::ldexp(value, -1);  // exact, but below 2^-126 it is 0.0, as every store
      if (std::fabs(value) < std::numeric_limits<float>::min()) value = 0.0f;
    }
    out.value = value;
    return true;
  }

  /// The element named `name` (or the next unnamed one), made on first use.
  size_t element(const std::string& name) {
    const auto found = elementIndex_.find(name);
    if (found != elementIndex_.end()) return found->second;
    data.elements.push_back(ElementData{name, {}, {}});
    siteIndex_.emplace_back();
    belowLimit_.emplace_back();
    return elementIndex_[name] = data.elements.size() - 1;
  }
  /// The element as messages and notes name it, in one line.
  std::string elementLabel(size_t e) const {
    const std::string& name = data.elements[e].name;
    return name.empty() ? std::to_string(e + 1) : printable(name);
  }

  /// The site `label` of element e, made on first use, its cells missing;
  /// `cells` is the number of cells a site holds. Nothing, after the
  /// message at `where`, when the table would name more than MaxCells.
  SiteData* site(size_t e, const std::string& label, size_t cells, bool& made, const Field& where) {
    auto& index = siteIndex_[e];
    const auto found = index.find(label);
    made = found == index.end();
    if (!made) return &data.elements[e].sites[found->second];
    if (cells > MaxCells - cells_) {
      fail(where, "the table names more than " + std::to_string(MaxCells) +
                      " cells (sites x samples x analyses); is a sample or analysis number mistyped?");
      return nullptr;
    }
    cells_ += cells;
    index[label] = data.elements[e].sites.size();
    data.elements[e].sites.push_back(SiteData{label, std::vector<std::optional<float>>(cells)});
    return &data.elements[e].sites.back();
  }

  /// Keeps a cell's value, counting a value below the limit for the notes.
  void store(size_t e, SiteData& site, size_t cell, const CellPlace& place, const CellValue& value) {
    site.cells[cell] = value.value;
    if (value.belowLimit)
      belowLimit_[e].push_back(siteAndCell(place, " ") + " '" + printable(trimBlanks(place.field->text)) + "'");
  }

  /// The notes on values below the limit, one per element.
  void noteBelowLimit() {
    const char* done = settings_.belowLimit == BelowLimit::half    ? "taken as half the limit"
                       : settings_.belowLimit == BelowLimit::limit ? "taken as the limit"
                                                                   : "dropped";
    for (size_t e = 0; e < data.elements.size(); ++e) {
      const auto& cells = belowLimit_[e];
      if (cells.empty()) continue;
      std::string list;
      for (const std::string& c : cells) list += (list.empty() ? "" : ", ") + c;
      data.elements[e].notes.push_back("below the detection limit: " + std::to_string(cells.size()) +
                                       (cells.size() == 1 ? " value " : " values ") + done + " (" + list + ")");
    }
  }

  DataSet data;

 private:
  const TableSettings& settings_;
  std::unordered_map<std::string, size_t> elementIndex_;
  std::vector<std::unordered_map<std::string, size_t>> siteIndex_;
  std::vector<std::vector<std::string>> belowLimit_;
  size_t cells_ = 0;
};

/// The label of a row's site, which must not be empty.
bool siteLabel(TableBuilder& b, const Row& row, size_t column, const std::string& element, std::string& label) {
  if (column >= row.fields.size() || trimBlanks(row.fields[column].text).empty()) {
    const Field& where = column < row.fields.size() ? row.fields[column] : row.fields.back();
    return b.fail(where, "element " + element + ": the site label is empty");
  }
  label = std::string(trimBlanks(row.fields[column].text));
  return true;
}

std::string tooManyFields(const Row& row, size_t header, char delimiter) {
  std::string what = "the row has " + std::to_string(row.fields.size()) + " fields, the header " +
                     std::to_string(header);
  if (delimiter == ',') what += "; decimal commas must be quoted (\"3,14\") and given --decimal-comma";
  return what;
}

/// What the header of the wide layout names: the cell columns, the site
/// label and element columns, whether the cells name their element, and
/// the design the cells make.
struct WideHeader {
  struct Column {
    size_t field;
    CellColumn cell;
  };
  std::vector<Column> cells;
  std::optional<size_t> labelColumn, elementColumn;
  bool prefixed = false, plain = false;
  int32_t samples = 0, analyses = 0;
};

/// The columns of `header` in `h`: the --element-column, the cells, the
/// first other column as the site label; any further column is not read,
/// with a warning. False when a cell column is there twice.
bool readWideHeader(TableBuilder& b, const Row& header, const TableSettings& settings, WideHeader& h) {
  std::map<std::tuple<std::string, int32_t, int32_t>, const Field*> seen;
  for (size_t f = 0; f < header.fields.size(); ++f) {
    const Field& field = header.fields[f];
    const std::string_view name = trimBlanks(field.text);
    if (!settings.elementColumn.empty() && lower(name) == lower(settings.elementColumn)) {
      h.elementColumn = f;
    } else if (const auto cell = cellColumn(name)) {
      const auto key = std::make_tuple(cell->element, cell->sample, cell->analysis);
      if (const auto dup = seen.find(key); dup != seen.end())
        return b.fail(field, "the column '" + printable(name) + "' is there twice (first at column " +
                                 std::to_string(dup->second->column) + ")");
      seen[key] = &field;
      (cell->element.empty() ? h.plain : h.prefixed) = true;
      h.samples = std::max(h.samples, cell->sample);
      h.analyses = std::max(h.analyses, cell->analysis);
      h.cells.push_back({f, *cell});
    } else if (!h.labelColumn) {
      h.labelColumn = f;
    } else {
      b.data.warnings.push_back(b.at(field, "the column '" + printable(name) +
                                                "' is neither a site label nor a cell such as S1A2, and is not read"));
    }
  }
  return true;
}

/// Whether the columns `h` of `header` make a table: some cells, the
/// --element-column when given, one way of naming the elements, and a
/// design that can be held. False, with the failure, when not.
bool wideHeaderFits(TableBuilder& b, const Row& header, const TableSettings& settings, const WideHeader& h) {
  if (h.cells.empty())
    return b.fail(header.fields.front(),
                  "the header names no cells (S1A1, S1A2, ... or Cu.S1A1, ...) and not the columns site, sample, "
                  "analysis and value of one value per row");
  if (!settings.elementColumn.empty() && !h.elementColumn)
    return b.fail(header.fields.front(), "the header has no column '" + printable(settings.elementColumn) +
                                             "' that --element-column names");
  if (h.prefixed && (h.plain || h.elementColumn))
    return b.fail(header.fields.front(), h.plain ? "some cell columns name their element (Cu.S1A1) and some do not"
                                                 : "the cell columns name their element (Cu.S1A1) and --element-column "
                                                   "names a column of elements as well");
  if (int64_t{h.samples} * h.analyses > std::numeric_limits<int32_t>::max())
    return b.fail(header.fields.front(), "the header names more cells per site than can be held");
  return true;
}

/// Row `r` of the wide layout: a site of each element it names, with its
/// cells. False, with the failure, when the row is wrong.
bool readWideRow(TableBuilder& b, const Row& row, size_t r, size_t headerFields, const WideHeader& h,
                 char delimiter) {
  if (row.fields.size() > headerFields)
    return b.fail(row.fields[headerFields], tooManyFields(row, headerFields, delimiter));
  std::string elementName;
  if (h.elementColumn) {
    if (*h.elementColumn >= row.fields.size() || trimBlanks(row.fields[*h.elementColumn].text).empty())
      return b.fail(row.fields.front(), "the element name is empty");
    elementName = std::string(trimBlanks(row.fields[*h.elementColumn].text));
  }
  const size_t perSite = b.data.cellsPerSite();
  // Without a label column the sites are numbered in row order.
  std::string label = std::to_string(r);
  // The site of each element that this row names, made once per row.
  std::vector<std::pair<size_t, SiteData*>> sites;
  for (const WideHeader::Column& c : h.cells) {
    const size_t e = b.element(h.prefixed ? c.cell.element : elementName);
    auto found = std::find_if(sites.begin(), sites.end(), [e](const auto& s) { return s.first == e; });
    if (found == sites.end()) {
      if (h.labelColumn && !siteLabel(b, row, *h.labelColumn, b.elementLabel(e), label)) return false;
      bool isNew = false;
      SiteData* site = b.site(e, label, perSite, isNew, row.fields.front());
      if (site == nullptr) return false;
      if (!isNew)
        return b.fail(row.fields[h.labelColumn ? *h.labelColumn : 0],
                      "element " + b.elementLabel(e) + ": the site '" + printable(label) + "' is there twice");
      found = sites.insert(sites.end(), {e, site});
    }
    if (c.field >= row.fields.size()) continue;  // a short row: its last cells are missing
    const CellPlace place{&row.fields[c.field], e, &found->second->label, c.cell.sample - 1, c.cell.analysis - 1};
    CellValue value;
    if (!b.judge(place, value)) return false;
    b.store(e, *found->second, b.data.cellIndex(place.sample, place.analysis), place, value);
  }
  return true;
}

bool readWide(TableBuilder& b, const std::vector<Row>& rows, const TableSettings& settings, char delimiter) {
  const Row& header = rows.front();
  WideHeader h;
  if (!readWideHeader(b, header, settings, h) || !wideHeaderFits(b, header, settings, h)) return false;
  b.data.samples = h.samples;
  b.data.analyses = h.analyses;
  // The elements in the order of the header, for the prefixed layout.
  for (const WideHeader::Column& c : h.cells)
    if (!c.cell.element.empty()) b.element(c.cell.element);
  for (size_t r = 1; r < rows.size(); ++r)
    if (!readWideRow(b, rows[r], r, header.fields.size(), h, delimiter)) return false;
  return true;
}

/// A column of the long layout: its role, the name --columns gives it
/// (empty: the role's own name) and where the header has it.
struct LongRole {
  const char* role;
  std::string name;
  std::optional<size_t> field;
};
/// The roles element, site, sample, analysis and value, in this order.
using LongRoles = LongRole[5];

/// Where `header` has each of `roles`, the first column of its name; only
/// the element may be missing, when --columns does not name it. False, with
/// the failure, when a role is missing.
bool findLongRoles(TableBuilder& b, const Row& header, LongRoles& roles) {
  for (LongRole& role : roles) {
    const std::string wanted = lower(role.name.empty() ? role.role : role.name);
    for (size_t f = 0; f < header.fields.size(); ++f)
      if (lower(trimBlanks(header.fields[f].text)) == wanted && !role.field) role.field = f;
    const bool optional = std::string_view(role.role) == "element" && role.name.empty();
    if (!role.field && !optional)
      return b.fail(header.fields.front(), "the header has no column '" + printable(wanted) + "' for the " +
                                               role.role + (role.name.empty() ? " (map it with --columns)" : ""));
  }
  return true;
}

/// A row of the long layout with its sample and analysis (1-based).
struct LongEntry {
  const Row* row;
  int32_t sample, analysis;
};

/// The first pass: every row with its sample and analysis in `entries`,
/// and the design, the largest sample and analysis of any row, in `b`.
/// False, with the failure, when a row is wrong.
bool longEntries(TableBuilder& b, const std::vector<Row>& rows, const LongRoles& roles, char delimiter,
                 std::vector<LongEntry>& entries) {
  const Row& header = rows.front();
  const auto& [element, site, sample, analysis, value] = roles;
  int32_t samples = 0, analyses = 0;
  for (size_t r = 1; r < rows.size(); ++r) {
    const Row& row = rows[r];
    if (row.fields.size() > header.fields.size())
      return b.fail(row.fields[header.fields.size()], tooManyFields(row, header.fields.size(), delimiter));
    LongEntry entry{&row, 0, 0};
    for (const auto* role : {&sample, &analysis}) {
      const size_t f = *role->field;
      const Field& field = f < row.fields.size() ? row.fields[f] : row.fields.back();
      const auto n = f < row.fields.size() ? countingNumber<int32_t>(trimBlanks(field.text)) : std::nullopt;
      if (!n)
        return b.fail(field, std::string("the ") + role->role + " must be a whole number from 1 on, not '" +
                                 printable(f < row.fields.size() ? trimBlanks(field.text) : "") + "'");
      (role == &sample ? entry.sample : entry.analysis) = *n;
    }
    if (int64_t{entry.sample} * entry.analysis > std::numeric_limits<int32_t>::max())
      return b.fail(row.fields.front(), "the sample and analysis name more cells per site than can be held");
    samples = std::max(samples, entry.sample);
    analyses = std::max(analyses, entry.analysis);
    entries.push_back(entry);
  }
  if (int64_t{samples} * analyses > std::numeric_limits<int32_t>::max())
    return b.fail(header.fields.front(), "the rows name more cells per site than can be held");
  b.data.samples = samples;
  b.data.analyses = analyses;
  return true;
}

/// The second pass: the value of each entry in its element's site. False,
/// with the failure, when a value is wrong or a cell has two.
bool storeLongEntries(TableBuilder& b, const std::vector<LongEntry>& entries, const LongRoles& roles) {
  const auto& [element, site, sample, analysis, value] = roles;
  std::map<std::tuple<size_t, std::string, size_t>, int> firstLine;
  for (const LongEntry& entry : entries) {
    const Row& row = *entry.row;
    std::string name;
    if (element.field) {
      if (*element.field >= row.fields.size() || trimBlanks(row.fields[*element.field].text).empty())
        return b.fail(row.fields.front(), "the element name is empty");
      name = std::string(trimBlanks(row.fields[*element.field].text));
    }
    const size_t e = b.element(name);
    std::string label;
    if (!siteLabel(b, row, *site.field, b.elementLabel(e), label)) return false;
    bool made = false;
    SiteData* s = b.site(e, label, b.data.cellsPerSite(), made, row.fields.front());
    if (s == nullptr) return false;
    const size_t cell = b.data.cellIndex(entry.sample - 1, entry.analysis - 1);
    const Field& field = *value.field < row.fields.size() ? row.fields[*value.field] : row.fields.back();
    const CellPlace place{&field, e, &s->label, entry.sample - 1, entry.analysis - 1};
    const auto key = std::make_tuple(e, label, cell);
    if (const auto first = firstLine.find(key); first != firstLine.end())
      return b.fail(place, "a second value; the first is on line " + std::to_string(first->second));
    firstLine[key] = row.line;
    CellValue v;
    if (*value.field < row.fields.size() && !b.judge(place, v)) return false;
    b.store(e, *s, cell, place, v);
  }
  return true;
}

bool readLong(TableBuilder& b, const std::vector<Row>& rows, const TableSettings& settings, char delimiter) {
  const LongColumns& names = settings.columns;
  LongRoles roles = {{"element", names.element, {}},
                     {"site", names.site, {}},
                     {"sample", names.sample, {}},
                     {"analysis", names.analysis, {}},
                     {"value", names.value, {}}};
  if (!findLongRoles(b, rows.front(), roles)) return false;
  // First the design: the largest sample and analysis of any row.
  std::vector<LongEntry> entries;
  return longEntries(b, rows, roles, delimiter, entries) && storeLongEntries(b, entries, roles);
}

/// Whether the header is that of the long layout: it names the value and
/// the site (or --columns says so).
bool isLong(const Row& header, const TableSettings& settings) {
  if (settings.columns.given) return true;
  bool site = false, value = false;
  for (const Field& f : header.fields) {
    const std::string name = lower(trimBlanks(f.text));
    site = site || name == "site";
    value = value || name == "value";
  }
  return site && value;
}

}  // namespace

bool isTableHeader(std::string_view line) {
  bool site = false, value = false;
  for (size_t i = 0; i <= line.size();) {
    const size_t end = std::min(line.find_first_of(",;\t", i), line.size());
    std::string_view field = trimBlanks(line.substr(i, end - i));
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"') field = field.substr(1, field.size() - 2);
    if (cellColumn(field)) return true;
    const std::string name = lower(field);
    site = site || name == "site";
    value = value || name == "value";
    i = end + 1;
  }
  return site && value;
}

TableOutcome readTable(std::string_view bytes, const TableSettings& settings) {
  if (bytes.starts_with(ByteOrderMark)) bytes.remove_prefix(ByteOrderMark.size());
  const char delimiter = settings.tabs ? '\t' : delimiterOf(bytes);
  std::vector<Row> rows;
  {
    Splitter splitter(settings.file, delimiter);
    if (auto message = splitter.split(bytes, rows)) return {std::nullopt, std::move(*message)};
  }
  if (rows.empty()) return {std::nullopt, settings.file + ": the table is empty: it has no header row"};
  if (rows.size() == 1) return {std::nullopt, positioned(settings.file, rows.front().line, 1, "the table has a header row but no data rows")};

  TableBuilder builder(settings);
  builder.data.file = settings.file;
  builder.data.inputFormat = settings.tabs ? "tsv" : "csv";
  const bool ok = isLong(rows.front(), settings) ? readLong(builder, rows, settings, delimiter)
                                                 : readWide(builder, rows, settings, delimiter);
  if (!ok) return {std::nullopt, std::move(builder.error)};
  builder.noteBelowLimit();
  return {std::move(builder.data), {}};
}

}  // namespace nestanova::summary
