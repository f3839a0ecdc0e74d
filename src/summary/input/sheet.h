// The cells of a table before they are read as data: what a CSV or TSV file
// or a workbook's sheet holds, row by row, with the place of each cell for
// the messages. The table reader takes a sheet whatever it came from.
//   CSV "site,S1A1\nA,3.5\n"  -> rows {site, S1A1} line 1 and {A, 3.5} line 2; places "lab.csv:2:3"
//   sheet "Data": A2 "A", B2 the number 3.5
//                             -> row line 2: {"A" column 1}, {"3.5" column 2, number}; places "lab.xlsx:Data!B2"
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "summary/common/data_message.h"

namespace nestanova::summary {

/// One cell as the file has it, and where it begins.
struct Field {
  /// A CSV field's text; a workbook's text cell (shared or inline string,
  /// a boolean as TRUE or FALSE, an error cell as its text "#N/A"); a
  /// workbook's number cell: its stored value as written ("3457", "-1.5E-3").
  std::string text;
  /// From 1: a text file's line and column (in characters); a sheet's row
  /// and column (A = 1).
  int line = 0, column = 0;
  /// A workbook's stored number: read with a point and no group separators,
  /// whatever --decimal-comma and --thousands say.
  bool number = false;
};

/// One row: its fields in column order from the first column, an empty
/// cell as an empty field. Rows whose fields are all blank are left out.
struct Row {
  std::vector<Field> fields;
  int line = 0;
};

struct Sheet {
  std::string name;  ///< a workbook's sheet; empty for a text file
  std::vector<Row> rows;
};

/// A sheet's column as its letters: 1 -> "A", 26 -> "Z", 27 -> "AA", 703 -> "AAA".
inline std::string columnLetters(int column) {
  std::string out;
  for (; column > 0; column = (column - 1) / 26) out.insert(out.begin(), static_cast<char>('A' + (column - 1) % 26));
  return out;
}

/// Where a cell is, as a message begins: "lab.csv:3:9", or "lab.xlsx:Data!C3" in a sheet
/// (its name quoted as every text of a file is, so that the message stays one line).
inline std::string placeText(std::string_view file, std::string_view sheet, int line, int column) {
  if (sheet.empty()) return std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(column);
  return std::string(file) + ":" + printable(sheet) + "!" + columnLetters(column) + std::to_string(line);
}

}  // namespace nestanova::summary
