// A workbook's sheet read by the table reader, as a text table's rows are:
// the sheet is written as the text of a comma-separated table (every field
// quoted, a number cell in the form the options read numbers in: 3.5, or
// 3,5 with --decimal-comma), and each place that a message or warning of
// the table reader names in that text is named as the sheet's cell:
//   sheet Data, B3 holding the text "abc" where a number belongs
//     -> "lab.xlsx:Data!B3: element 1, site A, S1A1: 'abc' is not a number"
#pragma once

#include "summary/input/sheet.h"
#include "summary/input/table_reader.h"

namespace nestanova::summary {

/// The table of `sheet`, read by `settings` (whose file names the workbook).
TableOutcome readSheetTable(const Sheet& sheet, const TableSettings& settings);

}  // namespace nestanova::summary
