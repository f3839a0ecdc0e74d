// The rows of a table before they are read as data: what a CSV or TSV file
// or a workbook's sheet holds, cell by cell, with the place of each cell for
// the messages. The table reader takes these rows whatever they came from.
//   CSV  "site,S1A1\nA,3.5\n"   -> rows {site|S1A1} line 1, {A|3.5} line 2
//   sheet "Data", A2 = "A", B2 = 3.5 (a number cell)
//        -> row line 2: {"A", col 1}, {"3.5", number 3.5, col 2}; places "Data!A2", "Data!B2"
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nestanova::summary {

/// One cell as the file has it, and where it begins.
struct TableField {
  /// A CSV field's text; a workbook's text cell (shared or inline string);
  /// a workbook's number cell: its stored value's text.
  std::string text;
  /// A workbook's number cell only: its stored value (not its display).
  std::optional<double> number;
  /// From 1: CSV line and column (in characters); a sheet's row and column (1 = A).
  int line = 0, column = 0;
};

/// One row: its fields in column order from the first column, a gap filled
/// by empty fields. Rows whose fields are all blank are left out.
struct TableRow {
  std::vector<TableField> fields;
  int line = 0;
};

struct TableRows {
  std::vector<TableRow> rows;
  std::string sheet;   ///< a workbook's sheet; empty for CSV and TSV
  std::string format;  ///< "csv", "tsv", "xlsx", "ods": what the output says was read
};

/// A sheet's column as its letters: 1 -> "A", 26 -> "Z", 27 -> "AA", 703 -> "AAA".
inline std::string columnLetters(int column) {
  std::string out;
  for (; column > 0; column = (column - 1) / 26) out.insert(out.begin(), static_cast<char>('A' + (column - 1) % 26));
  return out;
}

/// Where a field is, as a message begins: "lab.csv:3:9" or "lab.xlsx:Data!C3".
inline std::string tableFieldPlace(std::string_view file, std::string_view sheet, int line, int column) {
  if (sheet.empty()) return std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(column);
  return std::string(file) + ":" + std::string(sheet) + "!" + columnLetters(column) + std::to_string(line);
}

}  // namespace nestanova::summary
