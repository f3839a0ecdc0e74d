// Fuzz target: the workbook reader of nestanova-summary on arbitrary bytes
// (the seed corpus holds small .xlsx and .ods workbooks, which libFuzzer
// mutates into damaged archives and damaged XML).
//
// Input layout:
//   byte 0   bit 0: read the sheet named "Data" rather than the first
//   rest     the bytes of the workbook
//
// What must hold for every input, besides the absence of any sanitizer
// report:
//   - the reader gives a sheet or a message, never both, never neither; a
//     message is one line that begins with the file's name;
//   - a sheet has rows in increasing order of their lines, every row at
//     least one cell that is not blank, its cells on its line in
//     consecutive columns from the sheet's first used column, within the
//     limits of a sheet's rows and columns;
//   - a number cell's text is a stored number (sign, digits, one point, an
//     exponent after E), a cell's text no longer than the field limit, and
//     the cells no more than the limit of a sheet.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "fuzz_check.h"
#include "summary/input/workbook_reader.h"

namespace nestanova::summary {
namespace {

void check(bool holds, const char* what) {
  if (!holds) fuzzViolation("fuzz_workbook: %s", what);
}

bool isStoredNumber(std::string_view t) {
  size_t i = 0, digits = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) ++digits;
  if (i < t.size() && t[i] == '.')
    for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) ++digits;
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    if (++i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    const size_t first = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    if (i == first) return false;
  }
  return i == t.size();
}

}  // namespace
}  // namespace nestanova::summary

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nestanova::summary;
  if (size < 1) return -1;
  InputLimits limits;
  limits.maxBytes = 1 << 20;
  limits.maxFieldBytes = 1 << 12;
  limits.maxSheetCells = 1 << 16;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const WorkbookOutcome outcome = readWorkbook(bytes, "fuzz.xlsx", (data[0] & 1) ? "Data" : "", limits);
  if (!outcome.sheet) {
    check(outcome.error.starts_with("fuzz.xlsx:"), "a message that does not begin with the file's name");
    check(outcome.error.find('\n') == std::string::npos, "a message of more than one line");
    return 0;
  }
  check(outcome.error.empty(), "a sheet and a message");
  check(outcome.format == "xlsx" || outcome.format == "ods", "a sheet of no format");
  size_t cells = 0;
  int lastLine = 0, firstColumn = 0;
  for (const Row& row : outcome.sheet->rows) {
    check(row.line > lastLine && row.line <= (1 << 20), "a row out of order or beyond the last");
    lastLine = row.line;
    check(!row.fields.empty(), "a row without cells");
    if (firstColumn == 0) firstColumn = row.fields.front().column;
    check(row.fields.front().column == firstColumn, "a row that does not begin at the first used column");
    bool blank = true;
    for (size_t c = 0; c < row.fields.size(); ++c) {
      const Field& f = row.fields[c];
      check(f.line == row.line, "a cell off its row's line");
      check(f.column == firstColumn + static_cast<int>(c) && f.column <= (1 << 14), "a cell out of its column");
      check(f.text.size() <= limits.maxFieldBytes, "a cell longer than the field limit");
      check(!f.number || isStoredNumber(f.text), "a number cell whose text is not a stored number");
      blank = blank && !f.number && nestanova::trimBlanks(f.text).empty();
    }
    check(!blank, "a blank row");
    cells += row.fields.size();
  }
  check(cells <= limits.maxSheetCells, "more cells than the limit");
  return 0;
}
