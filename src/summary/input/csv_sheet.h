// Splitting a CSV or TSV text into the sheet that the table reader takes:
// RFC 4180 quoting (libcsv), line ends CR LF, LF or CR, an optional UTF-8
// byte-order mark, blank lines and rows of empty fields passed over.
//
// The delimiter is the tab for TSV; for CSV the one that a first line
// "sep=X" names (a spreadsheet's export writes it; the line is not part of
// the table), else the semicolon when the first line that is not blank
// holds more semicolons than commas outside quotes, else the comma:
//   "sep=;\r\nsite;S1A1\r\n..."   -> ';', the header on line 2
//   "site;Cu.S1A1,x\n"            -> ';'      "site,S1A1\n" -> ','
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "summary/input/sheet.h"

namespace nestanova::summary {

struct CsvSheet {
  Sheet sheet;
  char delimiter = ',';
  std::optional<std::string> error;  ///< "FILE:LINE:COLUMN: what is wrong with the quoting"
};

CsvSheet splitCsv(std::string_view bytes, std::string_view file, bool tabs);

}  // namespace nestanova::summary
