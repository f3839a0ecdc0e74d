// The rows of cells of a table, as the table reader takes them: split from
// a text file's lines by its delimiter, or read from a workbook's sheet.
//   lab.csv line 3 "B,10,11"  ->  row 3: "B" (3:1), "10" (3:3), "11" (3:6)
//   Data!A3 "B", Data!B3 10   ->  row 3: "B" (3:1), "10" number (3:2)
// Messages name a text file's cells by line and column, a workbook's by the
// sheet and the cell's name:
//   placeText("lab.csv", "", 3, 9)       -> "lab.csv:3:9"
//   placeText("lab.xlsx", "Data", 3, 2)  -> "lab.xlsx:Data!B3"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nestanova::summary {

/// One cell: its text and where it is, from 1. A text file's line and
/// column (in characters of UTF-8 text); a workbook's row and column (A = 1).
struct Field {
  std::string text;
  int line = 0, column = 0;
  /// A number the workbook stores: `text` is the stored value as written
  /// ("3457", "0.1", "-1.5E-3": sign, digits, a point, an exponent after E),
  /// never its display, so it has no group separator and its decimal
  /// separator is the point whatever the options say about text cells.
  bool number = false;
};

/// The cells of one row, in column order, and the row's line (a workbook:
/// its row number).
struct Row {
  std::vector<Field> fields;
  int line = 0;
};

/// The rows of a table that hold a cell that is not blank, in order.
struct Sheet {
  std::string name;  ///< a workbook's sheet; empty for a text file
  std::vector<Row> rows;
};

/// The letters of column `column` (1-based) as a workbook names it:
///   1 -> "A"   26 -> "Z"   27 -> "AA"   16384 -> "XFD"
std::string columnLetters(int32_t column);

/// Where a cell is, for a message: FILE:LINE:COLUMN of a text file
/// (`sheet` empty), FILE:SHEET!CELL of a workbook's.
std::string placeText(std::string_view file, std::string_view sheet, int line, int column);

}  // namespace nestanova::summary
