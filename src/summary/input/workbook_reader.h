// Reading one sheet of a workbook (.xlsx, or .ods) into rows of cells for
// the table reader. The workbook is a zip archive of XML parts, opened by
// libzip from the bytes in memory and read part by part with libxml2's
// streaming reader, so that a part is never held whole:
//   .xlsx  xl/workbook.xml (the sheets, in order, by name), its relations
//          (which part each sheet is), xl/sharedStrings.xml, the sheet's part
//   .ods   content.xml (every sheet, in order, as a table)
// The sheet is the first visible one, or the one named. A cell holding a
// number gives its stored value, as written in the part, never its display
// ("3457.125" shown as "3,457.13" reads as 3457.125); a text cell (a shared
// or an inline string) gives its text; a true/false cell TRUE or FALSE; an
// error cell its text (#N/A); a date its stored number (.xlsx) or text
// (.ods). Rows are dense from the sheet's first used column on, blank
// cells before a row's last cell included; rows without a cell that is not
// blank are left out, as the text file's are.
//   A1 "site", B1 "S1A1"; A2 "A", B2 10      -> row 1: "site" "S1A1"; row 2: "A" 10 (number)
// Every message begins with the file's name, and with the sheet and cell
// where there is one:
//   lab.xlsx: the workbook has no sheet 'Cu'; its sheets are 'Data', 'Notes'
//   lab.xlsx:Data!B3: the stored number '1,5' is not a number (is the workbook damaged?)
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "summary/input/input_limits.h"
#include "summary/input/sheet.h"

namespace nestanova::summary {

/// Whether `head`, the first bytes of a file, begin as a workbook does: a
/// zip archive (.xlsx, .ods), or the compound file of the older .xls format
/// and of a workbook saved with a password, which gets its own message.
bool isWorkbookHead(std::string_view head);

/// What reading a workbook gave: the sheet, or the one message.
struct WorkbookOutcome {
  std::optional<Sheet> sheet;
  std::string format;  ///< "xlsx" or "ods"
  std::string error;
};

/// Reads the sheet named `sheetName` (the first visible one when empty) of
/// the workbook `bytes`, named `file` in the messages. Throws
/// std::bad_alloc when memory is short, libzip's and libxml2's shortage
/// included, for the caller's one message about it.
WorkbookOutcome readWorkbook(std::string_view bytes, std::string_view file, std::string_view sheetName,
                             const InputLimits& limits = {});

}  // namespace nestanova::summary
