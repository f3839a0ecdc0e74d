#include "summary/input/table_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include "base/failure.h"
#include "summary/common/data_message.h"
#include "summary/common/number_text.h"
#include "summary/common/whole_number.h"
#include "summary/input/csv_sheet.h"
#include "summary/input/first_few.h"
#include "summary/input/header_names.h"
#include "summary/input/input_limits.h"
#include "summary/input/label_index.h"
#include "summary/input/label_numbering.h"
#include "summary/input/table_cell.h"
#include "summary/input/value_plausibility.h"

namespace nestanova::summary {
namespace {

/// The most cells (sites × samples × analyses, over all elements) that a
/// table may name: 2^23 (128 MB of cells), or one per byte of a larger
/// text. A header with a mistyped index such as S1A2000 names thousands of
/// cells per site, nearly all of them missing, far more cells than the
/// text has bytes; a table whose cells are there has a few bytes for each.
constexpr size_t MaxCells = size_t{1} << 23;

size_t maxCellsOf(size_t textBytes) { return std::max(MaxCells, textBytes); }

/// The mistakes of the data rows that one run lists; the rest are counted.
constexpr size_t ShownProblems = 20;

/// What every message about the header adds: the options that map a header.
constexpr std::string_view HeaderHelp =
    "; name the columns with --columns site=NAME,sample=NAME,analysis=NAME,value=NAME, a column of elements with "
    "--element-column NAME, or split a column of IDs with --id-pattern {site}-D{sample}-A{analysis}";

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view textOf(const Field& f) { return trimBlanks(f.text); }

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

/// The header as read, for its messages: 'site', 'Cu', ... (the first 12 names).
std::string headerShown(const Row& header) {
  FirstFew names(12);
  for (const Field& f : header.fields) names.add([&] { return "'" + printable(textOf(f)) + "'"; });
  return names.text();
}

/// Where a cell is, for its messages: the field, element e, the site's
/// label, and sample and analysis from 0.
struct CellPlace {
  const Field* field;
  size_t element;
  std::string_view site;
  int32_t sample, analysis;
};

/// What the reading notes of one element.
struct ElementState {
  std::unordered_map<std::string, size_t> siteIndex;
  FirstFew below{10}, tokens{10};
  size_t belowGiven = 0;
  std::string unitPlace;  ///< where the element's unit was first given
  std::vector<std::vector<int>> firstLines;  ///< long layout: by site and cell, the line of its value (0: none yet)
};

/// What the values of one element in one column show of their commas,
/// under a decimal comma.
struct ColumnCommas {
  std::vector<std::string> decimals;  ///< the first cells read with a decimal comma, as message heads
  size_t decimalCount = 0;
  bool allLookGrouped = true;  ///< every one of them a comma before three digits, as "8,311"
};

/// The columns of the wide layout.
struct WideLayout {
  struct Column {
    size_t field;
    CellColumn cell;
  };
  std::vector<Column> cells;
  std::optional<size_t> labelColumn, elementColumn, unitColumn;
  bool prefixed = false, plain = false;
};

/// The columns of the long layout; a value column, or one per element.
struct LongLayout {
  std::optional<size_t> element, site, sample, analysis, value, unit, id;
  std::vector<size_t> elementColumns;  ///< without a value column: one column of values per element
  std::string valueElement;            ///< the element that a value column named by --columns is
};

/// One data row of the long layout, with what its keys say (texts of the
/// sheet, or of the reader's own store for the parts of an ID).
struct LongRow {
  const Row* row;
  std::string_view element, site, sample, analysis;
  int32_t sampleNumber = 0, analysisNumber = 0;
};

bool isWide(const Row& header, const TableSettings& settings);

/// The text of a table after its head, block after block of whole lines;
/// nothing after the last.
using TextBlocks = std::function<std::optional<std::string_view>()>;

class Reader {
 public:
  Reader(const Sheet& sheet, const TableSettings& settings, char delimiter, size_t maxCells = MaxCells)
      : sheet_(sheet), settings_(settings), delimiter_(delimiter), maxCells_(maxCells) {
    style_.thousands = settings.thousands;
    style_.decimalComma = settings.decimalComma;
    style_.single = settings.single;
    rules_ = CellRules{style_, &settings.missing, settings.belowLimit};
  }

  TableOutcome read();
  std::optional<TableOutcome> readPlainWide(size_t restLineFeeds, size_t restBytes, const TextBlocks& blocks);

 private:
  // Places and problems.
  std::string at(const Field& f) const { return placeText(settings_.file, sheet_.name, f.line, f.column); }
  void problem(const Field& f, const std::string& what) { problem(at(f) + ": " + what); }
  void problem(std::string message) {
    if (problems_.size() < ShownProblems) problems_.push_back(std::move(message));
    ++problemCount_;
  }
  std::string cellHead(const CellPlace& p) const {
    return at(*p.field) + ": element " + elementLabel(p.element) + ", site " + printable(p.site) + ", " +
           cellName(p.sample, p.analysis) + ": ";
  }
  void cellProblem(const CellPlace& p, const std::string& what) { problem(cellHead(p) + what); }
  TableOutcome failure(const std::string& what) const {
    return {std::nullopt, at(header().fields.front()) + ": " + what};
  }
  /// A failure of the header: its place (unless `what` begins with one), the
  /// header read and the options that map one (unless `what` has them).
  TableOutcome headerFailure(std::string what) const {
    if (!what.starts_with(settings_.file + ":")) what = at(header().fields.front()) + ": " + what;
    if (what.find("the header '") == std::string::npos) what += " (the header read: " + headerShown(header()) + ")";
    if (what.find(HeaderHelp) == std::string::npos) what += HeaderHelp;
    return {std::nullopt, std::move(what)};
  }
  const Row& header() const { return sheet_.rows.front(); }

  // Elements and sites.
  size_t element(const std::string& name);
  std::string elementLabel(size_t e) const {
    const std::string& name = data_.elements[e].name;
    return name.empty() ? std::to_string(e + 1) : printable(name);
  }
  std::optional<size_t> site(size_t e, std::string_view label, bool& made, const Field& where);
  void giveUnit(size_t e, std::string_view unit, const Field& where);

  // Cells.
  bool judge(const CellPlace& place, CellReading& out);
  void store(size_t site, const CellPlace& place, const CellReading& value, size_t column);
  void noteCommas(const CellPlace& place, std::string_view text, size_t column);

  // Layouts.
  void warnUnread(const std::vector<size_t>& columns, std::string_view one, std::string_view many);
  bool isUnitsRow(const Row& row, const std::vector<size_t>& valueFields) const;
  size_t firstDataRow(const std::vector<size_t>& valueFields);
  std::optional<std::string> wideHeader(WideLayout& h);
  TableOutcome readWide();
  void readWideRow(const Row& row, int32_t number, const WideLayout& h);
  void giveWideUnits(const WideLayout& h);
  bool readPlainWideRow(const std::vector<std::string_view>& fields, int32_t number, const WideLayout& h,
                        LabelIndex& labels);
  std::optional<std::string> longHeader(LongLayout& h, size_t& first);
  TableOutcome readLong();
  bool longKeys(const Row& row, const LongLayout& h, LongRow& out);
  void numberLabels(std::vector<LongRow>& rows);
  void storeLong(const LongRow& r, const LongLayout& h);

  // The end.
  void checkCommaColumns();
  void checkDetectionLimits();
  void addNotes();
  void warnImplausible();
  TableOutcome outcome();

  const Sheet& sheet_;
  const TableSettings& settings_;
  char delimiter_;
  NumberStyle style_;
  CellRules rules_;
  DataSet data_;
  std::shared_ptr<SiteLabels> labels_ = std::make_shared<SiteLabels>();  ///< of every element's sites
  std::vector<ElementState> state_;
  std::unordered_map<std::string, size_t> elementIndex_;
  std::map<std::pair<size_t, size_t>, ColumnCommas> commas_;  ///< by column and element
  std::vector<std::string> problems_;
  size_t problemCount_ = 0;
  size_t cells_ = 0;
  size_t maxCells_;
  size_t unitsRow_ = 0;  ///< the index of the units row, 0 when there is none
  std::vector<std::string> mappingNotes_;
  std::deque<std::string> idParts_;  ///< the parts of the IDs split, which the long rows view
  std::vector<size_t> cellElements_;  ///< the one pass: the element of each cell column
};

size_t Reader::element(const std::string& name) {
  const auto found = elementIndex_.find(name);
  if (found != elementIndex_.end()) return found->second;
  data_.elements.push_back(ElementData{name, Sites(data_.cellsPerSite(), labels_), {}, {}});
  state_.emplace_back();
  return elementIndex_[name] = data_.elements.size() - 1;
}

std::optional<size_t> Reader::site(size_t e, std::string_view label, bool& made, const Field& where) {
  auto& index = state_[e].siteIndex;
  const auto found = index.find(std::string(label));
  made = found == index.end();
  if (!made) return found->second;
  const size_t cells = data_.cellsPerSite();
  if (cells > maxCells_ - cells_) {
    problem(where, "the table names more than " + std::to_string(maxCells_) +
                       " cells (sites x samples x analyses); is a sample or analysis number mistyped?");
    return std::nullopt;
  }
  cells_ += cells;
  Sites& sites = data_.elements[e].sites;
  sites.setCellsPerSite(cells);
  return index[std::string(label)] = sites.add(label);
}

void Reader::giveUnit(size_t e, std::string_view unit, const Field& where) {
  if (unit.empty()) return;
  std::string& held = data_.elements[e].unit;
  if (held.empty()) {
    held = unit;
    state_[e].unitPlace = at(where);
  } else if (held != unit) {
    problem(where, "element " + elementLabel(e) + ": the unit '" + printable(unit) + "' differs from '" +
                       printable(held) + "' at " + state_[e].unitPlace + "; one element has one unit");
  }
}

bool Reader::judge(const CellPlace& place, CellReading& out) {
  const std::string& name = data_.elements[place.element].name;
  const std::optional<double> limit =
      name.empty() ? settings_.detectionLimits.every : settings_.detectionLimits.of(name);
  out = readCell(*place.field, rules_, limit, name);
  if (out.problem.empty()) return true;
  cellProblem(place, out.problem);
  return false;
}

void Reader::noteCommas(const CellPlace& place, std::string_view text, size_t column) {
  if (place.field->number || style_.decimal() != ',' || text.find(',') == std::string_view::npos) return;
  ColumnCommas& c = commas_[{column, place.element}];
  ++c.decimalCount;
  c.allLookGrouped = c.allLookGrouped && looksGrouped(text);
  if (c.decimals.size() < ShownProblems) c.decimals.push_back(cellHead(place) + "'" + printable(text) + "'");
}

void Reader::store(size_t site, const CellPlace& place, const CellReading& value, size_t column) {
  const size_t cell = data_.cellIndex(place.sample, place.analysis);
  data_.elements[place.element].sites.cells(site)[cell] = value.value;
  ElementState& s = state_[place.element];
  const auto named = [&] {
    return printable(place.site) + " " + cellName(place.sample, place.analysis) + " '" +
           printable(textOf(*place.field)) + "'";
  };
  switch (value.kind) {
    case CellReading::Kind::token: s.tokens.add(named); break;
    case CellReading::Kind::belowGiven: ++s.belowGiven; [[fallthrough]];
    case CellReading::Kind::belowStated: s.below.add(named); break;
    case CellReading::Kind::number: noteCommas(place, textOf(*place.field), column); break;
    case CellReading::Kind::empty: break;
  }
}

/// Whether `row` is a units row: its value columns hold texts such as
/// "mg/kg" and no number, and its other columns are empty or say "unit"
/// (so that a data row whose values are all wrong stays a data row).
bool Reader::isUnitsRow(const Row& row, const std::vector<size_t>& valueFields) const {
  bool any = false;
  for (size_t f = 0; f < row.fields.size(); ++f) {
    const std::string_view text = textOf(row.fields[f]);
    if (text.empty()) continue;
    if (std::find(valueFields.begin(), valueFields.end(), f) == valueFields.end()) {
      if (roleOfName(text) != ColumnRole::unit) return false;
      continue;
    }
    if (row.fields[f].number || !unitLike(text, settings_.missing)) return false;
    any = true;
  }
  return any;
}

size_t Reader::firstDataRow(const std::vector<size_t>& valueFields) {
  if (sheet_.rows.size() > 2 && isUnitsRow(sheet_.rows[1], valueFields)) unitsRow_ = 1;
  return unitsRow_ + 1;
}

std::string tooManyFields(const Row& row, size_t header, char delimiter) {
  std::string what = "the row has " + std::to_string(row.fields.size()) + " fields, the header " +
                     std::to_string(header);
  if (delimiter == ',')
    what += "; decimal commas must be quoted (\"3,14\") and given --decimal-comma, or thousands given --thousands ,";
  return what;
}

/// One warning for the header's `columns` that are not read: "the column
/// 'x' <one>, and is not read", or the first few of them and their count.
void Reader::warnUnread(const std::vector<size_t>& columns, std::string_view one, std::string_view many) {
  if (columns.empty()) return;
  const Row& head = header();
  const auto name = [&](size_t f) { return "'" + printable(textOf(head.fields[f])) + "'"; };
  if (columns.size() == 1) {
    data_.warnings.push_back(at(head.fields[columns.front()]) + ": the column " + name(columns.front()) + " " +
                             std::string(one) + ", and is not read");
    return;
  }
  FirstFew names(10);
  for (const size_t f : columns) names.add([&] { return name(f); });
  data_.warnings.push_back(at(head.fields[columns.front()]) + ": the columns " + names.text() + " " +
                           std::string(many) + ", and are not read");
}

// ---- The wide layout ----

/// The columns of the header in `h`: the column of elements (--element-column,
/// or a column the names table calls so), the cells, the site label (a
/// column the names table calls so, or the first other one), a unit column;
/// any further column is not read, with a warning. The failure, when the
/// header is wrong.
std::optional<std::string> Reader::wideHeader(WideLayout& h) {
  const Row& head = header();
  std::map<std::tuple<std::string, int32_t, int32_t>, const Field*> seen;
  std::vector<size_t> others;
  std::optional<size_t> namedElement, namedSite;
  for (size_t f = 0; f < head.fields.size(); ++f) {
    const Field& field = head.fields[f];
    const std::string_view name = textOf(field);
    if (!settings_.elementColumn.empty() && sameColumnName(name, settings_.elementColumn)) {
      h.elementColumn = f;
    } else if (const auto cell = cellColumn(name)) {
      const auto key = std::make_tuple(cell->element, cell->sample, cell->analysis);
      if (const auto dup = seen.find(key); dup != seen.end())
        return at(field) + ": the column '" + printable(name) + "' is there twice (first at column " +
               std::to_string(dup->second->column) + ")";
      seen[key] = &field;
      (cell->element.empty() ? h.plain : h.prefixed) = true;
      h.cells.push_back({f, *cell});
    } else {
      const auto role = roleOfName(name);
      if (role == ColumnRole::element && !namedElement) namedElement = f;
      else if (role == ColumnRole::site && !namedSite) namedSite = f;
      else if (role == ColumnRole::unit && !h.unitColumn) h.unitColumn = f;
      else others.push_back(f);
    }
  }
  if (!settings_.elementColumn.empty() && !h.elementColumn)
    return "the header " + headerShown(head) + " has no column '" + printable(settings_.elementColumn) +
           "' that --element-column names" + std::string(HeaderHelp);
  if (h.prefixed && (h.plain || h.elementColumn))
    return h.plain ? "some cell columns name their element (Cu.S1A1) and some do not"
                   : "the cell columns name their element (Cu.S1A1) and --element-column names a column of elements "
                     "as well";
  // A column the names table calls the element's is one only where the cells do not name theirs.
  if (namedElement && !h.elementColumn && !h.prefixed) h.elementColumn = namedElement;
  else if (namedElement) others.insert(std::upper_bound(others.begin(), others.end(), *namedElement), *namedElement);
  h.labelColumn = namedSite;
  if (!h.labelColumn && !others.empty()) h.labelColumn = others.front(), others.erase(others.begin());
  warnUnread(others, "is neither a site label nor a cell such as S1A2", "are neither site labels nor cells such as S1A2");
  int32_t samples = 0, analyses = 0;
  for (const WideLayout::Column& c : h.cells) {
    samples = std::max(samples, c.cell.sample);
    analyses = std::max(analyses, c.cell.analysis);
  }
  if (int64_t{samples} * analyses > std::numeric_limits<int32_t>::max())
    return "the header names more cells per site than can be held";
  data_.samples = samples;
  data_.analyses = analyses;
  return std::nullopt;
}

/// Row `row` of the wide layout, the `number`th: a site of each element it
/// names, with its cells.
void Reader::readWideRow(const Row& row, int32_t number, const WideLayout& h) {
  const size_t headerFields = header().fields.size();
  if (row.fields.size() > headerFields) return problem(row.fields[headerFields], tooManyFields(row, headerFields, delimiter_));
  std::string elementName;
  if (h.elementColumn) {
    if (*h.elementColumn >= row.fields.size() || textOf(row.fields[*h.elementColumn]).empty())
      return problem(row.fields.front(), "the element name is empty");
    elementName = std::string(textOf(row.fields[*h.elementColumn]));
  }
  std::string label = std::to_string(number);  // without a label column the sites are numbered in row order
  if (h.labelColumn) {
    if (*h.labelColumn >= row.fields.size() || textOf(row.fields[*h.labelColumn]).empty())
      return problem(row.fields[std::min(*h.labelColumn, row.fields.size() - 1)], "the site label is empty");
    label = std::string(textOf(row.fields[*h.labelColumn]));
  }
  const std::string_view unit =
      h.unitColumn && *h.unitColumn < row.fields.size() ? textOf(row.fields[*h.unitColumn]) : std::string_view{};
  // The site of each element that this row names, made once per row.
  std::vector<std::pair<size_t, size_t>> sites;
  for (const WideLayout::Column& c : h.cells) {
    const size_t e = element(h.prefixed ? c.cell.element : elementName);
    auto found = std::find_if(sites.begin(), sites.end(), [e](const auto& s) { return s.first == e; });
    if (found == sites.end()) {
      bool made = false;
      const std::optional<size_t> s = site(e, label, made, row.fields.front());
      if (!s) return;
      const Field& where = row.fields[h.labelColumn ? *h.labelColumn : 0];
      if (!made) {
        const bool oneElementPerRow = !h.prefixed && !h.elementColumn;
        return problem(where, "element " + elementLabel(e) + ": the site '" + printable(label) + "' is there twice" +
                                  (oneElementPerRow ? "; if each row holds one element of a site, name the column of "
                                                      "elements with --element-column NAME"
                                                    : ""));
      }
      if (!unit.empty()) giveUnit(e, unit, row.fields[*h.unitColumn]);
      found = sites.insert(sites.end(), {e, *s});
    }
    if (c.field >= row.fields.size()) continue;  // a short row: its last cells are missing
    const CellPlace place{&row.fields[c.field], e, label, c.cell.sample - 1, c.cell.analysis - 1};
    CellReading value;
    if (judge(place, value)) store(found->second, place, value, c.field);
  }
}

TableOutcome Reader::readWide() {
  WideLayout h;
  if (auto wrong = wideHeader(h)) return headerFailure(*wrong);
  // The elements in the order of the header, for the prefixed layout.
  for (const WideLayout::Column& c : h.cells)
    if (!c.cell.element.empty()) element(c.cell.element);
  std::vector<size_t> valueFields;
  for (const WideLayout::Column& c : h.cells) valueFields.push_back(c.field);
  const size_t first = firstDataRow(valueFields);
  int32_t number = 0;
  for (size_t r = first; r < sheet_.rows.size(); ++r) readWideRow(sheet_.rows[r], ++number, h);
  giveWideUnits(h);
  return outcome();
}

/// The units row: each cell column's unit to its element, or to every
/// element when a column of elements names them.
void Reader::giveWideUnits(const WideLayout& h) {
  if (unitsRow_ == 0) return;
  const Row& units = sheet_.rows[unitsRow_];
  for (const WideLayout::Column& c : h.cells) {
    if (c.field >= units.fields.size()) continue;
    const Field& unit = units.fields[c.field];
    if (h.prefixed) giveUnit(element(c.cell.element), textOf(unit), unit);
    else
      for (size_t e = 0; e < data_.elements.size(); ++e) giveUnit(e, textOf(unit), unit);
  }
}

// ---- The wide layout in one pass ----

/// The fields of the line at `p` of a table without quotes, blanks around
/// each taken off as the splitter takes them (spaces and tabs; in a
/// tab-separated file spaces only), into `fields`; `blank` tells whether
/// they are all empty. The end of the line (its CR or LF, or `end`).
const char* plainLine(const char* p, const char* end, char delimiter, std::vector<std::string_view>& fields,
                      bool& blank) {
  fields.clear();
  blank = true;
  const auto isBlank = [delimiter](char c) { return c == ' ' || (c == '\t' && delimiter != '\t'); };
  const char* field = p;
  for (;; ++p) {
    const char c = p < end ? *p : '\n';
    if (c != delimiter && c != '\n' && c != '\r') continue;
    const char* b = field;
    const char* e = p;
    while (b < e && isBlank(*b)) ++b;
    while (e > b && isBlank(e[-1])) --e;
    fields.emplace_back(b, static_cast<size_t>(e - b));
    blank = blank && e == b;
    if (c != delimiter) return p;
    field = p + 1;
  }
}

/// The longest line that the one pass takes; a longer one may hold a field
/// longer than a field may be, which the splitter reports.
constexpr size_t PlainLineBytes = MaxFieldBytes / 2;

/// One data row of the wide layout, as readWideRow reads it, when it reads
/// without a mistake: false at the first that it has (the sheet's reading
/// then says every one, where it is).
bool Reader::readPlainWideRow(const std::vector<std::string_view>& fields, int32_t number, const WideLayout& h,
                              LabelIndex& labels) {
  if (fields.size() > header().fields.size()) return false;
  const size_t cells = data_.cellsPerSite(), elements = data_.elements.size();
  if (cells > maxCells_ / elements || cells * elements > maxCells_ - cells_) return false;
  std::string_view label;
  char numbered[24];
  if (h.labelColumn) {
    if (*h.labelColumn >= fields.size() || fields[*h.labelColumn].empty()) return false;
    label = fields[*h.labelColumn];
    // Every element has a site of every row, so that one index of the
    // labels serves all: a label there before is a site there twice.
    const SiteLabels& known = *labels_;
    if (!labels.add(label, [&](uint32_t n) { return known[n]; }).second) return false;
  } else {
    label = std::string_view(numbered, static_cast<size_t>(std::snprintf(numbered, sizeof numbered, "%d", number)));
  }
  cells_ += cells * elements;
  // Every element's site of this row has label n of the shared store, n the row's place.
  const uint32_t labelNumber = labels_->add(label);
  for (ElementData& e : data_.elements) e.sites.addNumbered(labelNumber);
  for (size_t c = 0; c < h.cells.size(); ++c) {
    const WideLayout::Column& column = h.cells[c];
    if (column.field >= fields.size() || fields[column.field].empty()) continue;
    const std::string_view text = fields[column.field];
    const size_t e = cellElements_[c];
    Sites& sites = data_.elements[e].sites;
    const size_t site = sites.size() - 1;
    const int32_t sample = column.cell.sample - 1, analysis = column.cell.analysis - 1;
    if (const auto value = readPointDecimal(text, style_.single)) {
      sites.cells(site)[data_.cellIndex(sample, analysis)] = *value;
      continue;
    }
    // Any other text by the cell's own rules: a token or a value below the
    // limit is noted as the sheet's reading notes it.
    const Field field{std::string(text), 0, 0, false};
    const CellPlace place{&field, e, label, sample, analysis};
    const std::string& name = data_.elements[e].name;
    const CellReading reading = readCell(
        field, rules_, name.empty() ? settings_.detectionLimits.every : settings_.detectionLimits.of(name), name);
    if (!reading.problem.empty()) return false;
    store(site, place, reading, column.field);
  }
  return true;
}

/// The wide layout read in one pass over the rows after the few that the
/// sheet holds (the header, and the units row that may follow it), when
/// it is plain: no column of elements or units, a decimal point, and no row
/// with a mistake. Nothing otherwise: the whole sheet's reading then gives
/// the data set or every message.
std::optional<TableOutcome> Reader::readPlainWide(size_t restLineFeeds, size_t restBytes, const TextBlocks& blocks) {
  if (sheet_.rows.size() < 2 || style_.decimal() != '.' || styleConflict(style_) || !isWide(header(), settings_))
    return std::nullopt;
  data_.file = settings_.file;
  data_.inputFormat = settings_.tabs ? "tsv" : "csv";
  WideLayout h;
  if (wideHeader(h) || h.elementColumn || h.unitColumn) return std::nullopt;
  for (const WideLayout::Column& c : h.cells) cellElements_.push_back(element(c.cell.element));
  std::vector<size_t> valueFields;
  for (const WideLayout::Column& c : h.cells) valueFields.push_back(c.field);
  const size_t first = firstDataRow(valueFields);
  const size_t rows = sheet_.rows.size() - first + restLineFeeds + 1;
  // Room for the sites the rows may give, as far as the cap on cells lets
  // them be (a header may name S133333333A1: a billion cells a row).
  const size_t perRow = std::max<size_t>(data_.cellsPerSite() * data_.elements.size(), 1);
  for (ElementData& e : data_.elements) e.sites.reserve(std::min(rows, maxCells_ / perRow));
  labels_->reserve(rows, restBytes / 4);
  std::optional<LabelIndex> labels(std::in_place, h.labelColumn ? rows : 0);
  std::vector<std::string_view> fields;
  int32_t number = 0;
  for (size_t r = first; r < sheet_.rows.size(); ++r) {
    fields.clear();
    for (const Field& f : sheet_.rows[r].fields) fields.push_back(textOf(f));
    if (!readPlainWideRow(fields, ++number, h, *labels)) return std::nullopt;
  }
  bool blank = true;
  for (std::optional<std::string_view> block; (block = blocks());) {
    if (block->find('"') != std::string_view::npos) return std::nullopt;
    for (const char *p = block->data(), *end = p + block->size(); p < end;) {
      const char* line = p;
      p = plainLine(p, end, delimiter_, fields, blank);
      if (static_cast<size_t>(p - line) > PlainLineBytes) return std::nullopt;
      if (p < end) ++p;  // the line end
      if (!blank && !readPlainWideRow(fields, ++number, h, *labels)) return std::nullopt;
    }
  }
  labels.reset();  // its memory, before the checks of the whole data set
  giveWideUnits(h);
  return outcome();
}

// ---- The long layout ----

/// The column of `role` in the header: the one --columns (or, for the
/// element, --element-column) names, else the first that the names table
/// gives the role. The failure when a named column is not there.
std::optional<std::string> findRole(const Row& header, ColumnRole role, const std::string& named,
                                    std::vector<bool>& taken, std::optional<size_t>& out) {
  for (size_t f = 0; f < header.fields.size(); ++f) {
    if (taken[f]) continue;
    const std::string_view name = textOf(header.fields[f]);
    if (named.empty() ? roleOfName(name) == role : sameColumnName(name, named)) {
      out = f;
      taken[f] = true;
      return std::nullopt;
    }
  }
  if (named.empty()) return std::nullopt;
  return "the header " + headerShown(header) + " has no column '" + printable(named) + "' for the " +
         std::string(roleName(role)) + std::string(HeaderHelp);
}

/// "sample, duplicate, dup, ...": the names the table knows for `role`.
std::string namesOf(ColumnRole role) {
  std::string names;
  for (const std::string_view n : headerNameTable()[static_cast<size_t>(role)].names)
    names += (names.empty() ? "" : ", ") + std::string(n);
  return names;
}

std::optional<std::string> Reader::longHeader(LongLayout& h, size_t& first) {
  const Row& head = header();
  const LongColumns& named = settings_.columns;
  std::vector<bool> taken(head.fields.size());
  const std::string elementName = !named.element.empty() ? named.element : settings_.elementColumn;
  const std::pair<ColumnRole, std::pair<const std::string*, std::optional<size_t>*>> roles[] = {
      {ColumnRole::id, {&named.id, &h.id}},
      {ColumnRole::element, {&elementName, &h.element}},
      {ColumnRole::site, {&named.site, &h.site}},
      {ColumnRole::sample, {&named.sample, &h.sample}},
      {ColumnRole::analysis, {&named.analysis, &h.analysis}},
      {ColumnRole::value, {&named.value, &h.value}},
      {ColumnRole::unit, {&named.unit, &h.unit}},
  };
  for (const auto& [role, where] : roles)
    if (auto wrong = findRole(head, role, *where.first, taken, *where.second)) return wrong;
  const IdPattern* pattern = settings_.idPattern ? &*settings_.idPattern : nullptr;
  if (pattern && !h.id)
    return "the header " + headerShown(head) + " has no column of IDs for --id-pattern (id, sample id, ...); name it "
           "with --columns id=NAME";
  const auto required = [&](ColumnRole role, const std::optional<size_t>& column,
                            IdPattern::Part part) -> std::optional<std::string> {
    if (column || (pattern && pattern->names(part))) return std::nullopt;
    return "the header " + headerShown(head) + " has no column for the " + std::string(roleName(role)) + " (" +
           namesOf(role) + ")" + std::string(HeaderHelp);
  };
  if (auto wrong = required(ColumnRole::site, h.site, IdPattern::Part::site)) return wrong;
  if (auto wrong = required(ColumnRole::sample, h.sample, IdPattern::Part::sample)) return wrong;
  if (auto wrong = required(ColumnRole::analysis, h.analysis, IdPattern::Part::analysis)) return wrong;
  if (h.value) {
    // A value column that --columns names by an element ("value=Cu") is that element's.
    if (!named.value.empty() && roleOfName(named.value) != ColumnRole::value && !h.element &&
        !(pattern && pattern->names(IdPattern::Part::element)))
      h.valueElement = std::string(textOf(head.fields[*h.value]));
    first = firstDataRow({*h.value});
    return std::nullopt;
  }
  // No value column: every other column that holds a number is an element's.
  std::vector<size_t> candidates;
  for (size_t f = 0; f < head.fields.size(); ++f)
    if (!taken[f] && !textOf(head.fields[f]).empty()) candidates.push_back(f);
  first = firstDataRow(candidates);
  // A column of dates or comments holds no text that any option reads as a number.
  std::vector<size_t> unread;
  for (const size_t f : candidates) {
    bool holdsNumber = false;
    for (size_t r = first; r < sheet_.rows.size() && !holdsNumber; ++r) {
      const Row& row = sheet_.rows[r];
      if (f >= row.fields.size()) continue;
      const std::string_view text = textOf(row.fields[f]);
      holdsNumber = row.fields[f].number || readsAsNumber(text) || (!text.empty() && text.front() == '<') ||
                    namesNoLimit(text);
    }
    (holdsNumber ? h.elementColumns : unread).push_back(f);
  }
  warnUnread(unread, "holds no number", "hold no number");
  if (h.elementColumns.empty())
    return "the header " + headerShown(head) + " has no column for the value (" + namesOf(ColumnRole::value) +
           ") and no column of numbers for each element" + std::string(HeaderHelp);
  if (h.element)
    return "the header has a column of elements and a column of values for each element (" +
           printable(textOf(head.fields[h.elementColumns.front()])) + ", ...); name the column of values with "
           "--columns value=NAME";
  return std::nullopt;
}

/// The element, site, sample and analysis of one data row, from its
/// columns or its ID; false after the problem.
bool Reader::longKeys(const Row& row, const LongLayout& h, LongRow& out) {
  const size_t headerFields = header().fields.size();
  if (row.fields.size() > headerFields) {
    problem(row.fields[headerFields], tooManyFields(row, headerFields, delimiter_));
    return false;
  }
  const auto text = [&](const std::optional<size_t>& column) {
    return column && *column < row.fields.size() ? textOf(row.fields[*column]) : std::string_view();
  };
  const auto where = [&](const std::optional<size_t>& column) -> const Field& {
    return column && *column < row.fields.size() ? row.fields[*column] : row.fields.back();
  };
  out.row = &row;
  out.element = text(h.element);
  out.site = text(h.site);
  out.sample = text(h.sample);
  out.analysis = text(h.analysis);
  if (settings_.idPattern) {
    const std::string_view id = text(h.id);
    const auto parts = settings_.idPattern->split(id);
    if (!parts) {
      problem(where(h.id), "the ID '" + printable(id) + "' does not fit --id-pattern " +
                               printable(settings_.idPattern->text()));
      return false;
    }
    const auto take = [&](IdPattern::Part part, std::string_view& into) {
      if (settings_.idPattern->names(part)) into = idParts_.emplace_back((*parts)[static_cast<size_t>(part)]);
    };
    take(IdPattern::Part::site, out.site);
    take(IdPattern::Part::sample, out.sample);
    take(IdPattern::Part::analysis, out.analysis);
    take(IdPattern::Part::element, out.element);
  }
  if (h.element && out.element.empty()) {
    problem(where(h.element), "the element name is empty");
    return false;
  }
  if (out.element.empty()) out.element = h.valueElement;
  const std::pair<const std::string_view*, std::pair<const char*, std::optional<size_t>>> keys[] = {
      {&out.site, {"site label", h.site}}, {&out.sample, {"sample", h.sample}}, {&out.analysis, {"analysis", h.analysis}}};
  for (const auto& [value, what] : keys) {
    if (!value->empty()) continue;
    problem(where(what.second ? what.second : h.id),
            (out.element.empty() ? std::string() : "element " + printable(out.element) + ": ") + "the " + what.first +
                " is empty");
    return false;
  }
  return true;
}

/// The sample and analysis numbers of the rows: the whole numbers they
/// give, or, when some are labels, the labels numbered in the order first
/// seen, samples per site and analyses per sample of a site.
void Reader::numberLabels(std::vector<LongRow>& rows) {
  const auto numeric = [&](std::string_view LongRow::*key) {
    return std::all_of(rows.begin(), rows.end(),
                       [&](const LongRow& r) { return countingNumber<int32_t>(r.*key).has_value(); });
  };
  const bool samplesNumbered = numeric(&LongRow::sample), analysesNumbered = numeric(&LongRow::analysis);
  LabelNumbering samples, analyses;
  std::string_view lastElement, lastSite;
  std::string parent, shown;
  for (LongRow& r : rows) {
    if (samplesNumbered && analysesNumbered) {
      r.sampleNumber = *countingNumber<int32_t>(r.sample);
      r.analysisNumber = *countingNumber<int32_t>(r.analysis);
      continue;
    }
    // The rows of one site mostly stand together: their parent's texts are made once.
    if (r.element != lastElement || r.site != lastSite || parent.empty()) {
      lastElement = r.element, lastSite = r.site;
      parent = std::string(r.element) + '\x1f' + std::string(r.site);
      shown = r.element.empty() ? std::string(r.site) : std::string(r.element) + " " + std::string(r.site);
    }
    r.sampleNumber = samplesNumbered ? *countingNumber<int32_t>(r.sample) : samples.number(parent, shown, r.sample);
    r.analysisNumber = analysesNumbered ? *countingNumber<int32_t>(r.analysis)
                                        : analyses.number(parent + '\x1f' + std::to_string(r.sampleNumber),
                                                          shown + " sample " + std::to_string(r.sampleNumber),
                                                          r.analysis);
  }
  if (!samples.empty())
    mappingNotes_.push_back("sample labels numbered in the order first seen at each site: " + samples.mapping());
  if (!analyses.empty())
    mappingNotes_.push_back("analysis labels numbered in the order first seen in each sample: " + analyses.mapping());
}

void Reader::storeLong(const LongRow& r, const LongLayout& h) {
  const Row& row = *r.row;
  const Row& head = header();
  const std::vector<size_t> single = {h.value ? *h.value : 0};
  const std::vector<size_t>& columns = h.value ? single : h.elementColumns;
  const std::string_view unit = h.unit && *h.unit < row.fields.size() ? textOf(row.fields[*h.unit]) : std::string_view{};
  for (const size_t column : columns) {
    const size_t e = element(std::string(h.value ? r.element : textOf(head.fields[column])));
    bool made = false;
    const std::optional<size_t> s = site(e, r.site, made, row.fields.front());
    if (!s) return;
    const Field& field = column < row.fields.size() ? row.fields[column] : row.fields.back();
    if (!unit.empty()) giveUnit(e, unit, row.fields[*h.unit]);
    const CellPlace place{&field, e, r.site, r.sampleNumber - 1, r.analysisNumber - 1};
    // The line that gave each cell of the site its value, to name it when a second one comes.
    const size_t cell = data_.cellIndex(place.sample, place.analysis);
    auto& lines = state_[e].firstLines;
    const size_t index = *s;
    if (lines.size() <= index) lines.resize(index + 1);
    if (lines[index].empty()) lines[index].resize(data_.cellsPerSite());
    if (lines[index][cell] != 0) {
      cellProblem(place, "a second value; the first is on line " + std::to_string(lines[index][cell]));
      continue;
    }
    lines[index][cell] = row.line;
    CellReading v;
    if (column < row.fields.size() && judge(place, v)) store(*s, place, v, column);
  }
}

TableOutcome Reader::readLong() {
  LongLayout h;
  size_t first = 1;
  if (auto wrong = longHeader(h, first)) return headerFailure(*wrong);
  // The elements of the value columns in the order of the header.
  for (const size_t f : h.elementColumns) element(std::string(textOf(header().fields[f])));
  std::vector<LongRow> rows;
  rows.reserve(sheet_.rows.size() - first);
  for (size_t r = first; r < sheet_.rows.size(); ++r) {
    LongRow keys;
    if (longKeys(sheet_.rows[r], h, keys)) rows.push_back(std::move(keys));
  }
  numberLabels(rows);
  int32_t samples = 0, analyses = 0;
  for (const LongRow& r : rows) {
    samples = std::max(samples, r.sampleNumber);
    analyses = std::max(analyses, r.analysisNumber);
  }
  if (int64_t{samples} * analyses > std::numeric_limits<int32_t>::max())
    return failure("the rows name more cells per site than can be held");
  data_.samples = samples;
  data_.analyses = analyses;
  for (const LongRow& r : rows) storeLong(r, h);
  // The units row: the value column's unit to every element, or each
  // element's column its own.
  if (unitsRow_ > 0) {
    const Row& units = sheet_.rows[unitsRow_];
    const std::vector<size_t> columns = h.value ? std::vector<size_t>{*h.value} : h.elementColumns;
    for (const size_t f : columns) {
      if (f >= units.fields.size()) continue;
      const Field& unit = units.fields[f];
      if (!h.value) giveUnit(element(std::string(textOf(header().fields[f]))), textOf(unit), unit);
      else
        for (size_t e = 0; e < data_.elements.size(); ++e) giveUnit(e, textOf(unit), unit);
    }
  }
  return outcome();
}

// ---- The end ----

void Reader::checkCommaColumns() {
  if (style_.decimal() != ',') return;
  // A column whose texts separate thousands with commas has no decimal comma:
  // the first such text of each column, and its line.
  std::map<size_t, std::pair<std::string_view, int>> groups;
  for (const auto& entry : commas_) groups.emplace(entry.first.first, std::pair{std::string_view(), 0});
  for (size_t r = unitsRow_ + 1; r < sheet_.rows.size(); ++r) {
    const Row& row = sheet_.rows[r];
    for (auto& [column, shown] : groups) {
      if (!shown.first.empty() || column >= row.fields.size() || row.fields[column].number) continue;
      const std::string_view text = textOf(row.fields[column]);
      if (showsCommaGroups(text)) shown = {text, row.line};
    }
  }
  for (const auto& [key, c] : commas_) {
    const auto& [groupsText, groupsLine] = groups[key.first];
    // An element whose every comma in the column stands before three digits
    // reads either way unless --thousands none says that no number groups its digits.
    const bool eitherWay = c.allLookGrouped && style_.thousands == Thousands::none;
    if (groupsText.empty() && !eitherWay) continue;
    for (const std::string& head : c.decimals)
      problem(head +
              (groupsText.empty()
                   ? " is read with a decimal comma, but every comma of its column stands before three digits, as a "
                     "thousands separator does; give --thousands , if the commas separate thousands, or --thousands "
                     "none if they are decimal commas"
                   : " is read with a decimal comma, but '" + printable(groupsText) + "' on line " +
                         std::to_string(groupsLine) +
                         " of its column separates thousands with commas; give --thousands , in place of "
                         "--decimal-comma if the file does so"));
    problemCount_ += c.decimalCount - c.decimals.size();
  }
}

void Reader::checkDetectionLimits() {
  for (const auto& given : settings_.detectionLimits.byElement) {
    const std::string& name = given.first;
    const bool known = std::any_of(data_.elements.begin(), data_.elements.end(),
                                   [&](const ElementData& e) { return lower(trimBlanks(e.name)) == lower(name); });
    if (known) continue;
    FirstFew names(10);
    for (size_t e = 0; e < data_.elements.size(); ++e) names.add([&] { return elementLabel(e); });
    problem(settings_.file + ": --detection-limit names the element " + printable(name) +
            ", which the table does not have (its elements: " + names.text() + ")");
  }
}

void Reader::addNotes() {
  const char* done = settings_.belowLimit == BelowLimit::half    ? "taken as half the limit"
                     : settings_.belowLimit == BelowLimit::limit ? "taken as the limit"
                                                                 : "dropped";
  for (size_t e = 0; e < data_.elements.size(); ++e) {
    ElementState& s = state_[e];
    std::vector<std::string>& notes = data_.elements[e].notes;
    notes.insert(notes.end(), mappingNotes_.begin(), mappingNotes_.end());
    if (!s.tokens.empty())
      notes.push_back("marked missing: " + std::to_string(s.tokens.total()) +
                      (s.tokens.total() == 1 ? " cell (" : " cells (") + s.tokens.text() + ")");
    if (s.below.empty()) continue;
    std::string note = "below the detection limit: " + std::to_string(s.below.total()) +
                       (s.below.total() == 1 ? " value " : " values ") + done;
    if (s.belowGiven > 0 && settings_.belowLimit != BelowLimit::drop) {
      const std::string& name = data_.elements[e].name;
      const double limit = *(name.empty() ? settings_.detectionLimits.every : settings_.detectionLimits.of(name));
      note += ", " + std::to_string(s.belowGiven) + " of them by the limit " + shortest(limit) +
              " of --detection-limit";
    }
    notes.push_back(note + " (" + s.below.text() + ")");
  }
}

void Reader::warnImplausible() {
  for (size_t e = 0; e < data_.elements.size(); ++e) {
    const Sites& sites = data_.elements[e].sites;
    const auto [least, most, median] = magnitudeRange(sites.allCells());
    // The values are looked at again only when the extremes show an odd one.
    if (median == 0 || (!isImplausible(least, median) && !isImplausible(most, median))) continue;
    FirstFew list(5);
    const auto a = static_cast<size_t>(data_.analyses);
    for (const SiteData s : sites)
      for (size_t c = 0; c < s.cells.size(); ++c)
        if (s.cells[c] && isImplausible(*s.cells[c], median))
          list.add([&] {
            return printable(s.label) + " " + cellName(static_cast<int32_t>(c / a), static_cast<int32_t>(c % a)) +
                   " " + shortest(*s.cells[c]);
          });
    if (list.empty()) continue;
    const size_t odd = list.total();
    data_.warnings.push_back(settings_.file + ": element " + elementLabel(e) + ": " + std::to_string(odd) +
                             (odd == 1 ? " value lies" : " values lie") +
                             " more than 1000 times above or below the median " + shortest(median) +
                             " of its magnitudes (" + list.text() + "); is a unit or a separator misread?");
  }
}

TableOutcome Reader::outcome() {
  checkCommaColumns();
  checkDetectionLimits();
  if (problemCount_ > 0) {
    std::string text;
    for (const std::string& p : problems_) text += (text.empty() ? "" : "\n") + p;
    if (problemCount_ > problems_.size())
      text += "\n" + settings_.file + ": " + std::to_string(problemCount_) + " mistakes in all; the first " +
              std::to_string(problems_.size()) + " are listed";
    return {std::nullopt, std::move(text)};
  }
  addNotes();
  warnImplausible();
  return {std::move(data_), {}};
}

/// Whether the header is that of the wide layout: a column names a cell.
bool isWide(const Row& header, const TableSettings& settings) {
  if (settings.columns.given || settings.idPattern) return false;
  return std::any_of(header.fields.begin(), header.fields.end(),
                     [](const Field& f) { return cellColumn(textOf(f)).has_value(); });
}

TableOutcome Reader::read() {
  if (sheet_.rows.empty()) return {std::nullopt, settings_.file + ": the table is empty: it has no header row"};
  if (sheet_.rows.size() == 1)
    return {std::nullopt, placeText(settings_.file, sheet_.name, sheet_.rows.front().line, 1) +
                              ": the table has a header row but no data rows"};
  data_.file = settings_.file;
  data_.inputFormat = !settings_.format.empty() ? settings_.format : settings_.tabs ? "tsv" : "csv";
  if (const auto conflict = styleConflict(style_)) return {std::nullopt, settings_.file + ": " + *conflict};
  if (isWide(header(), settings_)) return readWide();
  return readLong();
}

}  // namespace

bool isTableHeader(std::string_view line) {
  const std::string_view trimmed = trimBlanks(line);
  if (trimmed.size() == 5 && lower(trimmed.substr(0, 4)) == "sep=") return true;
  bool site = false, other = false;
  for (size_t i = 0; i <= line.size();) {
    const size_t end = std::min(line.find_first_of(",;\t", i), line.size());
    std::string_view field = trimBlanks(line.substr(i, end - i));
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"') field = field.substr(1, field.size() - 2);
    if (cellColumn(field)) return true;
    const auto role = roleOfName(field);
    site = site || role == ColumnRole::site || role == ColumnRole::id;
    other = other || role == ColumnRole::sample || role == ColumnRole::analysis || role == ColumnRole::value ||
            role == ColumnRole::element;
    i = end + 1;
  }
  return site && other;
}

TableOutcome readTable(const Sheet& sheet, const TableSettings& settings) {
  return Reader(sheet, settings, '\0').read();
}

namespace {

/// The head of a plain table's text: the first three rows that are not
/// blank (the header, a units row and the row after it, which tells a
/// units row from data), split by the sheet's rules, and the bytes they
/// take; nothing when a line is too long or the split fails.
struct PlainHead {
  CsvSheet sheet;
  size_t bytes = 0, rows = 0;
};
std::optional<PlainHead> plainHead(const CsvText& text, const TableSettings& settings) {
  std::vector<std::string_view> fields;
  const char* const begin = text.body.data();
  const char* const end = begin + text.body.size();
  const char* p = begin;
  PlainHead head;
  while (p < end && head.rows < 3) {
    const char* line = p;
    bool blank = true;
    p = plainLine(p, end, text.delimiter, fields, blank);
    if (static_cast<size_t>(p - line) > PlainLineBytes) return std::nullopt;
    if (p < end) ++p;  // the line end
    head.rows += blank ? 0 : 1;
  }
  head.bytes = static_cast<size_t>(p - begin);
  head.sheet = splitCsvText(CsvText{text.body.substr(0, head.bytes), text.delimiter, text.firstLine}, settings.file);
  if (head.sheet.error) return std::nullopt;
  return head;
}

}  // namespace

std::optional<TableOutcome> readPlainWideTable(std::string_view bytes, const TableSettings& settings) {
  if (!settings.format.empty() || !settings.elementColumn.empty()) return std::nullopt;
  const CsvText text = csvText(bytes, settings.tabs);
  if (text.body.find('"') != std::string_view::npos) return std::nullopt;
  const auto head = plainHead(text, settings);
  if (!head) return std::nullopt;
  const std::string_view rest = text.body.substr(head->bytes);
  bool given = false;
  const TextBlocks once = [&]() -> std::optional<std::string_view> {
    if (given || rest.empty()) return std::nullopt;
    given = true;
    return rest;
  };
  Reader reader(head->sheet.sheet, settings, text.delimiter, maxCellsOf(bytes.size()));
  return reader.readPlainWide(static_cast<size_t>(std::count(rest.begin(), rest.end(), '\n')), rest.size(), once);
}

std::optional<TableOutcome> readPlainWideLines(SourceLines& lines, std::string_view first,
                                               const TableSettings& settings) {
  if (!settings.format.empty() || !settings.elementColumn.empty()) return std::nullopt;
  const CsvText text = csvText(first, settings.tabs);
  if (text.body.find('"') != std::string_view::npos) return std::nullopt;
  const auto head = plainHead(text, settings);
  // The head must lie in the first block, unless that is the whole file.
  if (!head || (head->rows < 3 && !lines.atEnd())) return std::nullopt;
  const auto headEnd = static_cast<size_t>(text.body.data() - first.data()) + head->bytes;
  const size_t headLineFeeds = static_cast<size_t>(std::count(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(headEnd), '\n'));
  const size_t lineFeeds = lines.lineFeeds();
  std::string_view rest = text.body.substr(head->bytes);
  const TextBlocks blocks = [&]() -> std::optional<std::string_view> {
    std::string_view block = rest.empty() ? lines.next() : rest;
    rest = {};
    if (block.empty()) return std::nullopt;
    return block;
  };
  Reader reader(head->sheet.sheet, settings, text.delimiter, maxCellsOf(static_cast<size_t>(lines.size())));
  auto outcome = reader.readPlainWide(lineFeeds > headLineFeeds ? lineFeeds - headLineFeeds : 0,
                                      static_cast<size_t>(lines.size()), blocks);
  if (lines.gaveUp()) return std::nullopt;
  return outcome;
}

TableOutcome readTableBySheet(std::string_view bytes, const TableSettings& settings) {
  CsvSheet split = splitCsv(bytes, settings.file, settings.tabs);
  if (split.error) return {std::nullopt, std::move(*split.error)};
  return Reader(split.sheet, settings, split.delimiter, maxCellsOf(bytes.size())).read();
}

TableOutcome readTable(std::string_view bytes, const TableSettings& settings) {
  if (auto plain = readPlainWideTable(bytes, settings)) return std::move(*plain);
  return readTableBySheet(bytes, settings);
}

}  // namespace nestanova::summary
